/*
 * Remembers the one cursor shared by all dialogs and hands each change to the adapter; a modal run
 * applies it again to its new window.
 */
#include "platform/ui/Cursors.h"

#include "platform/ui/WindowSystem.h"

namespace corvantix::ui {

namespace {
CursorState cursor;
}

void setCursor(CursorShape shape) {
  // The picture shape without a picture becomes the arrow, so a recorded picture shape comes from
  // the overload below.
  cursor = {shape == CursorShape::picture ? CursorShape::arrow : shape, {}};
  native::applyCursor(cursor);
}

void setCursor(const CursorPicture& picture) {
  cursor = {CursorShape::picture, picture};
  native::applyCursor(cursor);
}

CursorState currentCursor() { return cursor; }

}  // namespace corvantix::ui
