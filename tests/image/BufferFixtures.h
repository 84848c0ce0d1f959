// Small helpers shared by the image tests.
#pragma once

#include <gtest/gtest.h>

#include "image/ImageBuffer.h"
#include "image/PixelAccess.h"

namespace corvantix {

// A created buffer that is destroyed with the test.
struct OwnedBuffer {
  ImageBuffer* buffer;
  OwnedBuffer(int32_t width, int32_t height, PixelType type) : buffer(newImageBuffer(width, height, type)) {}
  ~OwnedBuffer() { destroyImageBuffer(buffer); }
  // The destructor destroys the buffer, so a copy would destroy it a second time.
  OwnedBuffer(const OwnedBuffer&) = delete;
  OwnedBuffer& operator=(const OwnedBuffer&) = delete;
  ImageBuffer& operator*() { return *buffer; }
  ImageBuffer* operator->() { return buffer; }
};

// Writes the one level given; other levels keep their contents, so a test that needs them has to
// build or fill them itself.
inline void fillLevel(ImageBuffer& buffer, int32_t level, RgbaFloat value) {
  for (int32_t y = 0; y < buffer.height[level]; ++y)
    for (int32_t x = 0; x < buffer.width[level]; ++x) writeNormalized(buffer, level, x, y, value);
}

// A fixed pseudo-random value per position, so patterns need no stored state.
inline uint32_t patternValue(int32_t x, int32_t y, uint32_t salt = 0) {
  // Unsigned arithmetic wraps, so large products are well defined. Position (0, 0) with salt 0
  // hashes to 0; another salt is needed for a nonzero value there.
  uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ salt * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return h ^ (h >> 15);
}

inline void fillPattern(ImageBuffer& buffer, int32_t level, uint32_t salt = 0) {
  for (int32_t y = 0; y < buffer.height[level]; ++y)
    for (int32_t x = 0; x < buffer.width[level]; ++x) {
      const uint32_t v = patternValue(x, y, salt);
      switch (buffer.pixelType) {
        case kPixelRGBA8:
          writeRaw8(buffer, level, x, y, int32_t(v >> 24), int32_t(v >> 16), int32_t(v >> 8), int32_t(v));
          break;
        case kPixelRGBA16:
          // The remainder by 32769 runs from 0 to 32768, so colours can reach the same value that
          // alpha is given.
          writeRaw16(buffer, level, x, y, int32_t(v % 32769), int32_t((v >> 8) % 32769), int32_t((v >> 16) % 32769),
                     32768);
          break;
        default:
          // Red goes up to 999 / 250 = 3.996, so float patterns include values above 1, while
          // green and blue stop at 0.999.
          writeRawFloat(buffer, level, x, y,
                        RgbaFloat{float(v % 1000) / 250.0f, float((v >> 10) % 1000) / 1000.0f,
                                  float((v >> 20) % 1000) / 1000.0f, 1.0f});
      }
    }
}

}  // namespace corvantix
