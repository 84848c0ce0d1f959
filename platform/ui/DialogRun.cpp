// Modal runs: a dialog's life from its template to its end code, and its window.
#include <algorithm>
#include <memory>

#include "platform/ui/CoreInternals.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowSystem.h"

namespace corvantix::ui {

namespace {

Dialog* captured = nullptr;
bool ctrlDown = false;

// Where a window system first puts a dialog: its template position, from the owner's client
// origin or the screen's; the procedure usually moves it at init.
Point templatePosition(const Dialog& dialog) {
  // With the owner's client origin at (100, 200), a template position of (10, 16) units gives (100
  // + 15, 200 + 26) = (115, 226).
  const Point origin = dialog.owner ? native::clientOrigin(*dialog.owner) : Point{};
  return {origin.x + dialogUnitsToPixelsX(dialog.dialogTemplate->rect.x),
          origin.y + dialogUnitsToPixelsY(dialog.dialogTemplate->rect.y)};
}

// Takes the dialog out of the capture, the timers, the tooltips, the message queue and the live
// list. It must run before the Dialog is freed, since these know it by address.
void retire(Dialog& dialog) {
  if (captured == &dialog) releaseCapture();
  forgetTimers(dialog);
  forgetTooltips(dialog);
  forgetPostedMessages(dialog);
  native::destroyWindow(dialog);
  auto& dialogs = liveDialogs();
  dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), &dialog), dialogs.end());
}

}  // namespace

namespace {
uintptr_t hostApplicationWindow = 0;
}  // namespace

void setHostWindow(uintptr_t window) { hostApplicationWindow = window; }
uintptr_t hostWindow() { return hostApplicationWindow; }

bool windowSystemAvailable() { return native::open(); }

int runModalDialog(const ModalRequest& request) {
  if (!request.dialogTemplate || !request.procedure || !native::open()) return kDialogCannotOpen;
  auto dialog = std::make_unique<Dialog>();
  dialog->procedure = request.procedure;
  dialog->creationParameter = request.creationParameter;
  // An owner that is no longer live counts as none, so the dialog is placed from the screen's
  // origin and no window is disabled.
  dialog->owner = isLive(request.owner) ? request.owner : nullptr;
  dialog->pictures = request.pictures;
  buildDialog(*dialog, *request.dialogTemplate);
  // Listed before init is sent, so a dialog opened from the init handler can already name this one
  // as its owner.
  liveDialogs().push_back(dialog.get());
  native::createWindow(*dialog);
  native::applyCursor(currentCursor());
  native::moveWindow(*dialog, templatePosition(*dialog));
  if (dialog->owner) native::setWindowEnabled(*dialog->owner, false);

  Message init;
  init.kind = MessageKind::init;
  init.creationParameter = request.creationParameter;
  // The procedure may call endDialog while handling init. The window is then never shown and no
  // loop is run, but the owner is still enabled again and the end code returned.
  sendMessage(*dialog, init);
  if (!dialog->ended) {
    native::showWindow(*dialog, true);
    dialog->shown = true;
    invalidate(*dialog);
    native::runLoop(*dialog);
    // Only a host that quits all its event loops ends the run this way: as a cancel.
    if (!dialog->ended) endDialog(*dialog, kIdCancel);
  }
  // The owner comes back before the dialog goes, so activation returns to it.
  if (dialog->owner && isLive(dialog->owner)) native::setWindowEnabled(*dialog->owner, true);
  const int code = dialog->endCode;
  retire(*dialog);
  return code;
}

// The first call decides: ending with 1 and then with 2 returns 1. The Dialog itself stays valid,
// as runModalDialog retires it only after its loop has returned, so a handler may still use it
// after this call.
void endDialog(Dialog& dialog, int code) {
  if (dialog.ended) return;
  dialog.ended = true;
  dialog.endCode = code;
  if (dialog.shown) native::showWindow(dialog, false);
  native::quitLoop(dialog);
}

bool dialogEnded(const Dialog& dialog) { return dialog.ended; }

void setCapture(Dialog& dialog) {
  captured = &dialog;
  native::setCapture(&dialog);
}

// Clears the capture whichever dialog holds it; callers that act for one dialog compare captured
// first, as retire does.
void releaseCapture() {
  captured = nullptr;
  native::setCapture(nullptr);
}

Dialog* capturedDialog() { return captured; }

bool ctrlHeld() { return ctrlDown; }
void ctrlChanged(bool held) { ctrlDown = held; }

void* creationParameter(const Dialog& dialog) { return dialog.creationParameter; }
Dialog* ownerOf(const Dialog& dialog) { return dialog.owner; }

Rect dialogWindowRect(const Dialog& dialog) { return native::windowRect(dialog); }
Rect dialogClientRect(const Dialog& dialog) { return {0, 0, dialog.clientWidth, dialog.clientHeight}; }

Point clientToScreen(const Dialog& dialog, Point client) {
  const Point origin = native::clientOrigin(dialog);
  return {origin.x + client.x, origin.y + client.y};
}

void moveDialog(Dialog& dialog, Point windowTopLeft) { native::moveWindow(dialog, windowTopLeft); }

void setDialogClientSize(Dialog& dialog, int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // An unchanged size returns early and so keeps what is drawn on the face.
  if (width == dialog.clientWidth && height == dialog.clientHeight) return;
  dialog.clientWidth = width;
  dialog.clientHeight = height;
  // A new size discards the old drawing: every byte becomes 0xFF, opaque white, until the repaint
  // asked for below. The product is taken in size_t so that large sizes don't overflow 32 bits;
  // 957 x 656 needs 2,511,168 bytes.
  dialog.face.assign(size_t(width) * size_t(height) * 4, 0xFF);
  native::resizeClient(dialog);
  invalidate(dialog);
}

bool hasSystemMenu(const Dialog& dialog) { return (dialog.dialogTemplate->style & kStyleCaption) != 0; }

void bringToTop(Dialog& dialog) { native::raiseWindow(dialog); }

void repaintNow(Dialog& dialog) { native::repaintWindow(dialog); }

ScreenMetrics screenMetrics() { return native::screenMetrics(); }

}  // namespace corvantix::ui
