#include "dialog/DialogSession.h"

#include "platform/ui/Cursors.h"
#include "resources/ResourcePictures.h"

namespace corvantix::dialog {

namespace {
constexpr int32_t kClosedHandCursor = 107;
constexpr int32_t kPointingHandCursor = 109;
}  // namespace

DialogSession& SessionOf(const ui::Dialog& dialog) {
  return *static_cast<DialogSession*>(ui::creationParameter(dialog));
}

ui::Rect drawingRect(DialogSession& session, int32_t id) { return ui::controlWindowRect(*session.dialog, id); }

void stopValueFieldTimer(DialogSession& session) { ui::killTimer(*session.dialog, kValueFieldTimer); }

void applyCursorMode(DialogSession& session, CursorMode mode) {
  switch (mode) {
    case CursorMode::closedHand: ui::setCursor(resourceCursor(kClosedHandCursor)); break;
    case CursorMode::pointingHand: ui::setCursor(resourceCursor(kPointingHandCursor)); break;
    case CursorMode::wait: ui::setCursor(ui::CursorShape::wait); break;
    case CursorMode::arrow:
      if (session.cursorMode != CursorMode::arrow) ui::setCursor(ui::CursorShape::arrow);
      break;
  }
  session.cursorMode = mode;
}

}  // namespace corvantix::dialog
