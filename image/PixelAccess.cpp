/*
 * Converts between stored pixels and floats by switching on the buffer's pixel type; float pixels
 * pass through unscaled both ways. The raw accessors deal with the position, so reads repeat edge
 * pixels and writes outside the level are dropped.
 */
#include "image/PixelAccess.h"

#include "image/SaturatingCast.h"

namespace corvantix {

RgbaFloat readNormalized(const ImageBuffer& buffer, int32_t level, int32_t x, int32_t y) {
  const float k = buffer.inverseScale;
  switch (buffer.pixelType) {
    case kPixelRGBA8: {
      const uint32_t word = readRaw8(buffer, level, x, y);
      return RgbaFloat{float(redOf(word)) * k, float(greenOf(word)) * k, float(blueOf(word)) * k,
                       float(alphaOf(word)) * k};
    }
    case kPixelRGBA16: {
      const Rgba16 value = readRaw16(buffer, level, x, y);
      return RgbaFloat{float(value.red) * k, float(value.green) * k, float(value.blue) * k, float(value.alpha) * k};
    }
    case kPixelRGBAFloat: return readRawFloat(buffer, level, x, y);
    // A pixel type outside the three reads as zero in all four channels and, in writeNormalized,
    // is not written.
    default: return RgbaFloat{0.0f, 0.0f, 0.0f, 0.0f};
  }
}

void writeNormalized(ImageBuffer& buffer, int32_t level, int32_t x, int32_t y, RgbaFloat value) {
  const float s = buffer.scale;
  // Truncation drops the fraction: at a scale of 255, 0.5 becomes 127.5 and is stored as 127.
  // Float pixels ignore these integers and store the value as given.
  const int32_t red = saturatingTruncate(value.red * s), green = saturatingTruncate(value.green * s),
                blue = saturatingTruncate(value.blue * s), alpha = saturatingTruncate(value.alpha * s);
  switch (buffer.pixelType) {
    case kPixelRGBA8: writeRaw8(buffer, level, x, y, red, green, blue, alpha); break;
    case kPixelRGBA16: writeRaw16(buffer, level, x, y, red, green, blue, alpha); break;
    case kPixelRGBAFloat: writeRawFloat(buffer, level, x, y, value); break;
    default: break;
  }
}

}  // namespace corvantix
