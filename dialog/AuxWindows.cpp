/*
 * Runs each small window in its own modal loop behind a mark for its kind. RunAuxWindow sets the
 * mark before the loop and clears it after; the window pointer arrives in between, from the
 * window's init, and gives CloseAuxWindows something to post a close message to.
 */
#include "dialog/AuxWindows.h"

#include "resources/DialogTemplates.h"
#include "resources/ResourcePictures.h"

namespace corvantix::dialog {
namespace {

struct AuxWindowMark {
  bool open = false;
  ui::Dialog* window = nullptr;  // once its init has run
};

AuxWindowMark marks[2];

AuxWindowMark& markOf(AuxWindow which) { return marks[which == AuxWindow::about ? 0 : 1]; }

}  // namespace

int RunAuxWindow(AuxWindow which, std::string_view templateName, ui::DialogProcedure procedure, void* parameter) {
  AuxWindowMark& mark = markOf(which);
  const ui::DialogTemplate* dialogTemplate = findDialogTemplate(templateName);
  if (mark.open || !dialogTemplate) return ui::kDialogCannotOpen;
  mark = {true, nullptr};
  const int code = ui::runModalDialog({dialogTemplate, procedure, parameter, nullptr, resourceBitmap});
  mark = {};
  return code;
}

void RememberAuxWindow(AuxWindow which, ui::Dialog& window) { markOf(which).window = &window; }

void CloseAuxWindows() {
  for (AuxWindowMark& mark : marks) {
    // A window whose init has not run yet has no pointer here, so it gets no message.
    if (mark.open && mark.window) {
      ui::Message close;
      close.kind = ui::MessageKind::close;
      ui::postMessage(*mark.window, close);
    }
    mark = {};
  }
}

}  // namespace corvantix::dialog
