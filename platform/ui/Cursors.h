#pragma once

#include "platform/ui/Picture.h"

namespace corvantix::ui {

enum class CursorShape { arrow, wait, picture };

// Applies to every dialog of the layer until the next call.
void setCursor(CursorShape shape);
void setCursor(const CursorPicture& cursor);

struct CursorState {
  CursorShape shape = CursorShape::arrow;
  CursorPicture picture;  // for CursorShape::picture
};
CursorState currentCursor();

}  // namespace corvantix::ui
