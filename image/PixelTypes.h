#pragma once

#include <cstdint>

namespace corvantix {

enum PixelType : int32_t {
  kPixelRGBA8 = 3,      // one word: red in bits 31-24 ... alpha in bits 7-0
  kPixelRGBA16 = 4,     // red, green, blue, alpha as 16-bit values; opaque is 32768
  kPixelRGBAFloat = 9,  // red, green, blue, alpha as floats; colour may exceed 1.0
};

struct PixelFormat {
  PixelType type;
  int32_t bytesPerChannel;
  float fullScale;
};

// The channel count is always 4.
inline constexpr PixelFormat kPixelFormats[] = {
    {kPixelRGBA8, 1, 255.0f},
    {kPixelRGBA16, 2, 32768.0f},
    {kPixelRGBAFloat, 4, 1.0f},
};

// The format of a type, or null for a type no buffer holds.
inline const PixelFormat* findPixelFormat(int32_t type) {
  for (const PixelFormat& format : kPixelFormats)
    if (format.type == type) return &format;
  return nullptr;
}

struct Rgba16 {
  uint16_t red, green, blue, alpha;
};

struct RgbaFloat {
  float red, green, blue, alpha;
};

}  // namespace corvantix
