/*
 * Runs the About box through the auxiliary-window bookkeeping: its procedure places and registers
 * the window at init, paints a white ground, and ends the modal loop on close or on a button
 * click, with the code that showAboutBox then returns.
 */
#include "dialog/AboutBox.h"

#include "dialog/AuxWindows.h"
#include "dialog/PlaceDialog.h"
#include "platform/ShellOpen.h"
#include "platform/ui/Drawing.h"
#include "settings/MakerInfo.h"

namespace corvantix::dialog {

namespace {

constexpr ui::Rgb kWhite = 0xFFFFFF;

bool aboutProcedure(ui::Dialog& dialog, ui::Message& message) {
  switch (message.kind) {
    case ui::MessageKind::init:
      placeDialog(dialog);
      // Without this registration CloseAuxWindows would have no window to post its close message
      // to.
      RememberAuxWindow(AuxWindow::about, dialog);
      return true;
    case ui::MessageKind::eraseBackground: {
      ui::DeviceContext dc = ui::drawingContext(dialog);
      ui::fillRect(dc, ui::dialogClientRect(dialog), kWhite);
      return true;
    }
    case ui::MessageKind::close: ui::endDialog(dialog, ui::kIdOk); return true;
    case ui::MessageKind::command:
      if (message.code != ui::kNotifyClicked) return false;
      // The box closes whether or not the site could be shown.
      if (message.id == kAboutWebsiteButton) shellOpen(kMakerWebsite);
      // Any clicked control ends the box, and its id becomes the return code.
      ui::endDialog(dialog, message.id);
      return true;
    default: return false;
  }
}

}  // namespace

int showAboutBox() { return RunAuxWindow(AuxWindow::about, "ABOUTBOX", aboutProcedure); }

}  // namespace corvantix::dialog
