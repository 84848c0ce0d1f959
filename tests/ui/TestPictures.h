// Pictures made in the test: plain colours, a colour per quadrant, and icons with a mask.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/ui/Drawing.h"
#include "platform/ui/Picture.h"

namespace corvantix::ui {

// Keeps the pixels of every picture it makes for the life of the test program.
inline Picture makePicture(int32_t width, int32_t height, auto colourAt) {
  static std::deque<std::vector<uint8_t>> kept;
  std::vector<uint8_t>& pixels = kept.emplace_back(size_t(width) * size_t(height) * 4);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t rgba = colourAt(x, y);  // 0xRRGGBBAA
      uint8_t* p = pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
      p[0] = uint8_t(rgba >> 24);
      p[1] = uint8_t(rgba >> 16);
      p[2] = uint8_t(rgba >> 8);
      p[3] = uint8_t(rgba);
    }
  return {width, height, pixels.data()};
}

inline Picture plainPicture(int32_t width, int32_t height, Rgb colour) {
  return makePicture(width, height, [colour](int32_t, int32_t) { return colour << 8 | 0xFF; });
}

// Red, green, blue and white quarters, left to right, top to bottom.
inline Picture quarteredPicture(int32_t width, int32_t height) {
  return makePicture(width, height, [width, height](int32_t x, int32_t y) -> uint32_t {
    const bool right = x >= width / 2, bottom = y >= height / 2;
    if (!bottom) return right ? 0x00FF00FFu : 0xFF0000FFu;
    return right ? 0xFFFFFFFFu : 0x0000FFFFu;
  });
}

}  // namespace corvantix::ui
