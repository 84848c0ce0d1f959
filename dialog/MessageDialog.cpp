/*
 * Shows a message either from a stored template or from a caption and text given by the caller.
 * Both ways meet in runMessage, which runs the dialog modally without an owner and, if no window
 * can be opened, prints the message to stderr instead.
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
  if (message.kind == ui::MessageKind::command && message.code == ui::kNotifyClicked) {
    // The id of the clicked button becomes the code the caller gets.
    ui::endDialog(dialog, message.id);
    return true;
  }
  return false;
}

// "Corvantix: caption: text", the message as a line for a terminal.
void printWithoutWindow(const ui::DialogTemplate& dialogTemplate) {
  std::string line = std::string("Corvantix: ") + dialogTemplate.caption + ":";
  // Only static texts that are not empty are joined, so button captions stay out: the caption
  // "Save" with the text "Disk full" ends the line with "Save: Disk full".
  for (const ui::ControlTemplate& control : dialogTemplate.controls)
    if (control.controlClass == ui::ControlClass::staticText && control.caption && *control.caption)
      line += std::string(" ") + control.caption;
  std::fprintf(stderr, "%s\n", line.c_str());
}

int runMessage(const ui::DialogTemplate& dialogTemplate) {
  const int code = ui::runModalDialog({&dialogTemplate, messageProcedure, nullptr, nullptr, resourceBitmap});
  if (code == ui::kDialogCannotOpen) printWithoutWindow(dialogTemplate);
  return code;
}

}  // namespace

int showMessageDialog(std::string_view templateName) {
  const ui::DialogTemplate* dialogTemplate = findDialogTemplate(templateName);
  // An unknown name gives the same code as a window that cannot open, but prints nothing, as there
  // is no text to print.
  return dialogTemplate ? runMessage(*dialogTemplate) : ui::kDialogCannotOpen;
}

int showTextMessage(const char* caption, const std::string& text) {
  // The template points into these locals and into the caller's text. That holds because
  // runMessage returns only after the dialog has closed or the line is printed.
  const ui::ControlTemplate controls[] = {
      {ui::ControlClass::staticText, kMessageTextId, text.c_str(), ui::kStyleVisible, {10, 10, 230, 40}},
      {ui::ControlClass::button,
       ui::kIdOk,
       "OK",
       ui::kStyleVisible | ui::kStyleTabStop | ui::kStyleDefaultButton,
       {190, 56, 50, 14}},
  };
  const ui::DialogTemplate dialogTemplate{"", caption, ui::kStyleCaption | ui::kStyleModalFrame, {0, 0, 250, 78}, 0,
                                          0,  controls};
  return runMessage(dialogTemplate);
}

}  // namespace corvantix::dialog
