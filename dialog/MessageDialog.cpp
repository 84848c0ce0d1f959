/*
 * Shows a message template as a modal dialog and returns the id of the button that closed it. If
 * the window cannot be opened, the same texts are printed to standard error instead.
 */
#include "dialog/MessageDialog.h"

#include <cstdio>
#include <string>

#include "dialog/PlaceDialog.h"
#include "resources/DialogTemplates.h"
#include "resources/ResourcePictures.h"

namespace corvantix::dialog {

namespace {

bool messageProcedure(ui::Dialog& dialog, ui::Message& message) {
  if (message.kind == ui::MessageKind::init) {
    placeDialog(dialog);
    return true;
  }
  // No button is singled out: whichever is clicked ends the dialog with its own id as the result.
  if (message.kind == ui::MessageKind::command && message.code == ui::kNotifyClicked) {
    ui::endDialog(dialog, message.id);
    return true;
  }
  return false;
}

// "Corvantix: caption: text", the message as a line for a terminal.
void printWithoutWindow(const ui::DialogTemplate& dialogTemplate) {
  std::string line = std::string("Corvantix: ") + dialogTemplate.caption + ":";
  for (const ui::ControlTemplate& control : dialogTemplate.controls)
    if (control.controlClass == ui::ControlClass::staticText && control.caption && *control.caption)
      line += std::string(" ") + control.caption;
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

int showMessageDialog(std::string_view templateName) {
  const ui::DialogTemplate* dialogTemplate = findDialogTemplate(templateName);
  // An unknown name gives the same code as a window that cannot open, but prints nothing, as there
  // is no template to take texts from.
  if (!dialogTemplate) return ui::kDialogCannotOpen;
  const int code = ui::runModalDialog({dialogTemplate, messageProcedure, nullptr, nullptr, resourceBitmap});
  if (code == ui::kDialogCannotOpen) printWithoutWindow(*dialogTemplate);
  return code;
}

}  // namespace corvantix::dialog
