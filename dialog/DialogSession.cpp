/*
 * Holds the single session object the dialog's parts share, with small helpers for its control
 * rectangles, value field timer and cursor.
 */
#include "dialog/DialogSession.h"

#include "platform/ui/Cursors.h"
#include "resources/ResourcePictures.h"

namespace corvantix::dialog {

DialogSession session;

namespace {
constexpr int32_t kClosedHandCursor = 107;
constexpr int32_t kPointingHandCursor = 109;
}  // namespace

ui::Rect drawingRect(int32_t id) { return ui::controlWindowRect(*session.dialog, id); }

void stopValueFieldTimer() { ui::killTimer(*session.dialog, kValueFieldTimer); }

void applyCursorMode(CursorMode mode) {
  switch (mode) {
    case CursorMode::closedHand: ui::setCursor(resourceCursor(kClosedHandCursor)); break;
    case CursorMode::pointingHand: ui::setCursor(resourceCursor(kPointingHandCursor)); break;
    case CursorMode::wait: ui::setCursor(ui::CursorShape::wait); break;
    case CursorMode::arrow:
      // The arrow is set only on leaving another mode, so repeated calls in arrow mode do not
      // touch the cursor; the other modes set theirs on each call.
      if (session.cursorMode != CursorMode::arrow) ui::setCursor(ui::CursorShape::arrow);
      break;
  }
  session.cursorMode = mode;
}

}  // namespace corvantix::dialog
