/*
 * Runs the info box and lets it follow the main dialog's life: a timer looks once per period
 * whether the main dialog is still open and closes the box when it is not. The session reaches the
 * procedure as the creation parameter.
 */
#include "dialog/InfoBox.h"

#include "dialog/AuxWindows.h"
#include "dialog/DialogSession.h"
#include "dialog/PlaceDialog.h"
#include "platform/ui/Drawing.h"

namespace corvantix::dialog {
namespace {

constexpr ui::Rgb kWhite = 0xFFFFFF;

// The main dialog stores its window while it runs and forgets it at OK and Cancel.
bool mainDialogOpen(DialogSession& session) {
  // Checks the session's dialog first and then the run state, whose window must still be that same
  // dialog.
  return session.dialog && !ui::dialogEnded(*session.dialog) && session.run.state &&
         session.run.state->window == session.dialog;
}

bool infoProcedure(ui::Dialog& dialog, ui::Message& message) {
  DialogSession& session = *static_cast<DialogSession*>(ui::creationParameter(dialog));
  switch (message.kind) {
    case ui::MessageKind::init:
      RememberAuxWindow(AuxWindow::info, dialog);
      ui::setTimer(dialog, kInfoBoxTimer, kInfoBoxWatchMs);
      placeDialog(dialog);
      return true;
    case ui::MessageKind::eraseBackground: {
      ui::DeviceContext dc = ui::drawingContext(dialog);
      ui::fillRect(dc, ui::dialogClientRect(dialog), kWhite);
      return true;
    }
    case ui::MessageKind::timer:
      if (message.id != kInfoBoxTimer) return false;
      // Each tick stops the timer and sets it again only while the main dialog is open, so no
      // further tick comes after endDialog.
      ui::killTimer(dialog, kInfoBoxTimer);
      if (mainDialogOpen(session))
        ui::setTimer(dialog, kInfoBoxTimer, kInfoBoxWatchMs);
      else
        ui::endDialog(dialog, ui::kIdOk);
      return true;
    case ui::MessageKind::command:
      if (message.code != ui::kNotifyClicked) return false;
      // The clicked button's id becomes the result of ShowInfoBox; the timer closes with kIdOk.
      ui::endDialog(dialog, message.id);
      return true;
    default: return false;
  }
}

}  // namespace

int ShowInfoBox(DialogSession& session) {
  return RunAuxWindow(AuxWindow::info, "RAZEV_INFO_BOX", infoProcedure, &session);
}

}  // namespace corvantix::dialog
