#pragma once

#include <cstdint>

namespace corvantix::ui {

// A read-only RGBA8 picture: resource bitmaps, icons and cursors reach the window layer as this.
// Rows are `width * 4` bytes apart, top row first; alpha 0 is transparent (an icon's mask).
struct Picture {
  int32_t width = 0, height = 0;
  const uint8_t* rgba = nullptr;
};

struct CursorPicture {
  Picture picture;
  int32_t hotX = 0, hotY = 0;
};

}  // namespace corvantix::ui
