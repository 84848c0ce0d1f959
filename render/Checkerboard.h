#pragma once

#include <cstdint>

#include "image/PixelTypes.h"

namespace corvantix {

// What a preview shows behind transparent or unselected light: squares of 8 pixels, white and
// 0.8 grey, in the coordinates of the render rectangle.
inline float checkerboardGrey(int32_t x, int32_t y) { return ((x ^ y) & 8) == 0 ? 1.0f : 0.8f; }

inline RgbaFloat checkerboardPixel(int32_t x, int32_t y) {
  const float k = checkerboardGrey(x, y);
  return {k, k, k, 1.0f};
}

}  // namespace corvantix
