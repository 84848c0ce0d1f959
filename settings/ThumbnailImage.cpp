/*
 * Carries pictures between plain RGBA bytes and the tiled Thumbnail buffer, in both directions
 * through a temporary 8-bit buffer that is destroyed before returning. The temporary gives the
 * pixel loops a known format and size, and leaves conversion to the buffer copy.
 */
#include "settings/ThumbnailImage.h"

#include <algorithm>

#include "image/CopyImageBuffer.h"
#include "image/ImageBuffer.h"
#include "image/PixelAccess.h"
#include "image/Pyramid.h"

namespace corvantix {

namespace {

// Truncates instead of rounding: 0.5 gives 127.5, stored as 127.
uint8_t byteOf(float normalized) { return uint8_t(std::clamp(normalized, 0.0f, 1.0f) * 255.0f); }

}  // namespace

bool thumbnailPixelsOf(const ImageBuffer& thumbnail, ThumbnailPixels& pixels) {
  if (!hasTiles(thumbnail)) return false;
  ImageBuffer* copy = newImageBuffer(kThumbnailSide, kThumbnailSide, kPixelRGBA8);
  if (!copy) return false;
  // The result is kept rather than returned at once, so that a failed copy still reaches the
  // destroy call; pixels is then untouched.
  const bool copied = copyImageBuffer(thumbnail, *copy) == 0;
  if (copied) {
    pixels.width = pixels.height = kThumbnailSide;
    pixels.rgba.resize(std::size_t(kThumbnailSide) * kThumbnailSide * 4);
    uint8_t* p = pixels.rgba.data();
    for (int32_t y = 0; y < kThumbnailSide; ++y)
      for (int32_t x = 0; x < kThumbnailSide; ++x, p += 4) {
        const RgbaFloat pixel = readNormalized(*copy, 0, x, y);
        p[0] = byteOf(pixel.red);
        p[1] = byteOf(pixel.green);
        p[2] = byteOf(pixel.blue);
        p[3] = byteOf(pixel.alpha);
      }
  }
  destroyImageBuffer(copy);
  return copied;
}

bool storeThumbnail(const ThumbnailPixels& pixels, ImageBuffer& thumbnail) {
  if (!hasTiles(thumbnail) || pixels.width <= 0 || pixels.height <= 0) return false;
  ImageBuffer* picture = newImageBuffer(pixels.width, pixels.height, kPixelRGBA8);
  if (!picture) return false;
  const uint8_t* p = pixels.rgba.data();
  for (int32_t y = 0; y < pixels.height; ++y)
    for (int32_t x = 0; x < pixels.width; ++x, p += 4) writeRaw8Unchecked(*picture, 0, x, y, p[0], p[1], p[2], p[3]);
  // The pyramid is built from the finished level 0, so it must follow the pixel loop and precede
  // the copy.
  const bool copied = buildPyramid(*picture) == 0 && copyImageBuffer(*picture, thumbnail) == 0;
  destroyImageBuffer(picture);
  return copied;
}

}  // namespace corvantix
