/*
 * Runs the main dialog and sorts its messages. RunMainDialog builds a session on its stack, hands
 * it to the modal run as the creation parameter, and returns when that run ends. Meanwhile
 * mainDialogProcedure looks up each message's kind in a table, whose short handlers pass the work
 * on to the preview, the controls and the command code. A handler's false means the message was
 * not dealt with.
 */
#include "dialog/MainDialog.h"

#include "dialog/CustomControls.h"
#include "dialog/DialogParts.h"
#include "dialog/DialogSession.h"
#include "dialog/DialogTooltips.h"
#include "dialog/PreviewPane.h"
#include "image/JobServices.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Drawing.h"
#include "resources/DialogTemplates.h"
#include "resources/ResourcePictures.h"

namespace corvantix::dialog {
namespace {

using ui::Message;
using ui::MessageKind;

bool onInit(DialogSession& session, ui::Dialog& dialog, Message&) {
  InitialiseDialog(session, dialog);
  return true;
}

bool onEraseBackground(DialogSession&, ui::Dialog& dialog, Message&) {
  ui::DeviceContext dc = ui::drawingContext(dialog);
  // White goes down first, so whatever the face picture does not cover is still painted.
  ui::fillRect(dc, ui::dialogClientRect(dialog), 0xFFFFFF);
  ui::drawPicture(dc, {0, 0}, resourceBitmap(kFaceBitmap));
  return true;
}

bool onPaint(DialogSession& session, ui::Dialog&, Message&) {
  // The preview goes first and the controls are drawn over it; with the preview switched off, only
  // the controls are drawn.
  if (settings(session).previewEnabled) DrawPreview(session);
  RedrawAllControls(session);
  return true;
}

bool onDrawItem(DialogSession& session, ui::Dialog&, Message& message) {
  if (KindOf(message.id) != ControlKind::ColorSwatch) return false;
  DrawSwatch(session, message.id, message.itemRect, message.itemState);
  return true;
}

// Statics paint nothing over the face: the dialog draws what they stand for.
bool onControlColour(DialogSession&, ui::Dialog&, Message& message) {
  message.paintNothing = true;
  return true;
}

bool onMouseMove(DialogSession& session, ui::Dialog&, Message& message) {
  OnMouseMove(session, message.point, message.ctrl);
  return true;
}

bool onButtonDown(DialogSession& session, ui::Dialog&, Message& message) {
  const bool right = message.kind == MessageKind::rightButtonDown;
  // Both flags are set anew on each press and stay until the next, so the code that runs at
  // release can still tell how the click began. A right press with Ctrl held counts as a right
  // click only.
  runState(session).ctrlClick = !right && message.ctrl;
  runState(session).rightClick = right;
  OnPress(session, message.point);
  return true;
}

bool onButtonUp(DialogSession& session, ui::Dialog&, Message& message) {
  OnRelease(session, message.point);
  return true;
}

bool onTimer(DialogSession& session, ui::Dialog&, Message& message) {
  // The timer only polls: without an abort request the message is done and the dialog goes on.
  if (message.id == kHostAbortTimer) {
    // As the Cancel button: the settings go back and the run ends cancelled.
    if (!hostAbortRequested(session.host.services.jobs)) return true;
    // Common dialogs are cancelled before the Cancel command is given to the main dialog beneath
    // them.
    ui::cancelCommonDialogs();
    OnCommand(session, kCancelId, ui::kNotifyClicked);
    return true;
  }
  if (message.id != kValueFieldTimer) return false;
  OnValueFieldTimer(session);
  return true;
}

bool onNotify(DialogSession& session, ui::Dialog&, Message& message) {
  // Other notifications are reported as not handled.
  if (message.code != ui::kNotifyTooltipText) return false;
  message.text = TooltipText(session, message.id);
  return true;
}

bool onCommand(DialogSession& session, ui::Dialog&, Message& message) {
  OnCommand(session, message.id, message.code);
  return true;
}

using Handler = bool (*)(DialogSession& session, ui::Dialog&, Message&);

struct MessageRow {
  MessageKind kind;
  Handler handler;
};

// A kind without a row falls through to false. The left and right buttons share their handlers;
// onButtonDown tells them apart by the message's kind.
constexpr MessageRow kMessageTable[] = {
    {MessageKind::init, onInit},
    {MessageKind::eraseBackground, onEraseBackground},
    {MessageKind::paint, onPaint},
    {MessageKind::drawItem, onDrawItem},
    {MessageKind::controlColour, onControlColour},
    {MessageKind::mouseMove, onMouseMove},
    {MessageKind::leftButtonDown, onButtonDown},
    {MessageKind::rightButtonDown, onButtonDown},
    {MessageKind::leftButtonUp, onButtonUp},
    {MessageKind::rightButtonUp, onButtonUp},
    {MessageKind::timer, onTimer},
    {MessageKind::command, onCommand},
    {MessageKind::notify, onNotify},
};

// The close box is left to the window layer, which makes it the Cancel command.
bool mainDialogProcedure(ui::Dialog& dialog, Message& message) {
  DialogSession& session = SessionOf(dialog);
  // The tooltips see every mouse message before the dialog acts on it.
  if (ui::isClientMouseMessage(message.kind) || message.kind == MessageKind::nonClientMouseMove)
    RelayToTooltip(session, dialog, message);
  // The relay above does not use a message up: a client mouse move still reaches its handler here.
  for (const MessageRow& row : kMessageTable)
    if (row.kind == message.kind) return row.handler(session, dialog, message);
  return false;
}

}  // namespace

bool RunMainDialog(const MainDialogRun& run, const MainDialogHost& host) {
  const ui::DialogTemplate* dialogTemplate = findDialogTemplate("DISSOLVESANSPARAM");
  // Both checks come before anything in the run is touched, so a false from here leaves dialogOpen
  // and the run state as they were.
  if (!dialogTemplate || !ui::windowSystemAvailable()) return false;
  // The session lives only as long as this call, so a pointer to it must not be kept beyond the
  // modal run.
  DialogSession session{};
  session.run = run;
  session.host = host;
  *run.dialogOpen = 1;
  ui::setHostWindow(host.hostWindow);
  const ui::ModalRequest request{dialogTemplate, mainDialogProcedure, &session, host.owner, resourceBitmap};
  const int code = ui::runModalDialog(request);
  // Cleared however the dialog ended, since the window no longer exists once the modal run
  // returns.
  run.state->window = nullptr;
  return code == kOkId;
}

}  // namespace corvantix::dialog
