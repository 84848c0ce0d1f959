/*
 * Runs a PSD export inside a small modal window. The init message places the window and starts a
 * timer; the timer message runs the export synchronously and then ends the dialog. The procedure,
 * the progress callback and ProgressWindow() share openWindow, which is set at init and cleared
 * once the modal loop returns.
 */
#include "dialog/ProgressWindow.h"

#include "dialog/CommandButtons.h"
#include "dialog/DialogSession.h"
#include "dialog/PlaceDialog.h"
#include "export/PsdExport.h"
#include "platform/ui/Dialog.h"
#include "resources/DialogTemplates.h"
#include "resources/ResourcePictures.h"

namespace corvantix::dialog {

namespace {

ui::Dialog* openWindow = nullptr;

// The export blocks the event loop: the text is painted as it changes.
void showProgressText(const char* text) {
  if (!openWindow) return;
  ui::setControlText(*openWindow, kProgressTextId, text);
  ui::repaintNow(*openWindow);
}

void finish(ui::Dialog& window) {
  ui::killTimer(window, kProgressTimer);
  applyCursorMode(CursorMode::arrow);
  ui::endDialog(window, ui::kIdOk);
}

bool progressProcedure(ui::Dialog& window, ui::Message& message) {
  switch (message.kind) {
    case ui::MessageKind::init:
      openWindow = &window;
      placeDialog(window);
      ui::bringToTop(window);
      applyCursorMode(CursorMode::wait);
      ui::setTimer(window, kProgressTimer, kProgressDelayMs);
      return true;
    case ui::MessageKind::timer: {
      if (message.id != kProgressTimer) return false;
      // One shot: the timer is stopped before the export, so one run of the window starts one
      // export.
      ui::killTimer(window, kProgressTimer);
      if (!MainDialogEnded()) {
        const std::string* path = static_cast<const std::string*>(ui::creationParameter(window));
        runPsdExport(path->c_str(), showProgressText, settings(), *session.run.render, *session.run.work,
                     session.host.services);
      }
      finish(window);
      return true;
    }
    case ui::MessageKind::close: finish(window); return true;
    default: return false;
  }
}

}  // namespace

ui::Dialog* ProgressWindow() { return openWindow; }

void RunProgressWindow(const std::string& path) {
  const ui::DialogTemplate* progressTemplate = findDialogTemplate("MONDO_PROGRESS");
  if (!progressTemplate) return;
  // The timer case reads the path back through a pointer to this copy, which lives until the modal
  // loop returns.
  std::string kept = path;
  ui::runModalDialog({progressTemplate, progressProcedure, &kept, nullptr, resourceBitmap});
  openWindow = nullptr;
}

}  // namespace corvantix::dialog
