/*
 * Moves pixels between level 0 of an image buffer and the packed byte arrays that the JPEG codec
 * works on. Encoding gathers a rectangle into RGB bytes before compressing; decoding fills a
 * temporary RGBA array first and then copies over only the part that was decoded. Both give up at
 * once on a buffer without tiles.
 */
#include "settings/JpegImage.h"

#include <algorithm>
#include <vector>

#include "image/ImageBuffer.h"
#include "image/PixelAccess.h"

namespace corvantix {

namespace {

constexpr int32_t kMinJpegSide = 16;

// Clamping comes first because converting an out-of-range float is undefined. The fraction is cut
// off: 0.5 gives 127.
uint8_t byteOf(float normalized) { return uint8_t(std::clamp(normalized, 0.0f, 1.0f) * 255.0f); }

}  // namespace

std::size_t encodeJpeg(const ImageBuffer& image, Rect area, int quality, uint8_t* out, std::size_t capacity,
                       const JpegSegments& segments) {
  if (!hasTiles(image)) return 0;
  // A small area grows to the right and downwards: 5 columns from 40 become columns 40 to 55.
  const int32_t width = std::max(area.right - area.left, kMinJpegSide);
  const int32_t height = std::max(area.bottom - area.top, kMinJpegSide);
  std::vector<uint8_t> rgb(std::size_t(width) * std::size_t(height) * 3);
  uint8_t* p = rgb.data();
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x, p += 3) {
      const RgbaFloat pixel = readNormalized(image, 0, area.left + x, area.top + y);
      p[0] = byteOf(pixel.red);
      p[1] = byteOf(pixel.green);
      p[2] = byteOf(pixel.blue);
    }
  return compressJpeg(rgb.data(), width, height, quality, segments, out, capacity);
}

JpegDecodeResult decodeJpeg(const uint8_t* bytes, std::size_t count, ImageBuffer& image) {
  if (!hasTiles(image)) return {0, 0, false};
  const int32_t width = image.width[0], height = image.height[0];
  std::vector<uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
  const JpegDecodeResult result = decompressJpeg(bytes, count, Rgba8Pixels{rgba.data(), width, height});
  // After an error this still copies the rows that arrived.
  for (int32_t y = 0; y < result.rows; ++y) {
    const uint8_t* p = rgba.data() + std::size_t(y) * std::size_t(width) * 4;
    for (int32_t x = 0; x < result.columns; ++x, p += 4) {
      // 8-bit buffers take the bytes directly, without a detour through floats.
      if (image.pixelType == kPixelRGBA8)
        writeRaw8(image, 0, x, y, p[0], p[1], p[2], p[3]);
      else
        writeNormalized(image, 0, x, y, RgbaFloat{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f});
    }
  }
  return result;
}

}  // namespace corvantix
