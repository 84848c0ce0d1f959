/*
 * Fills a thumbnail buffer with a gray ramp, with the centre square of a planar image, or with
 * another buffer's contents. Building from an image goes through a temporary RGBA8 buffer at
 * source resolution, which gets its pyramid before copyImageBuffer transfers it. A thumbnail
 * without tiles is skipped and still reported as success.
 */
#include "image/Thumbnail.h"

#include <algorithm>

#include "image/CopyImageBuffer.h"
#include "image/PixelAccess.h"
#include "image/Pyramid.h"

namespace corvantix {

void fillThumbnailPlaceholder(ImageBuffer& thumbnail) {
  if (!hasTiles(thumbnail)) return;
  for (int32_t row = 0; row < kThumbnailSize; ++row)
    for (int32_t column = 0; column < kThumbnailSize; ++column)
      writeRaw8(thumbnail, 0, column, row, 255 - row, 255 - row, 255 - row, 255);
}

PiResult buildThumbnailFromImage(ImageBuffer& thumbnail, const PlanarImage8& source) {
  if (!hasTiles(thumbnail)) return kPiNoError;
  // Drawn first, so an empty source or a failed allocation below leaves the ramp in place.
  fillThumbnailPlaceholder(thumbnail);
  const int32_t side = std::min(source.width, source.height);
  if (!source.pixels || side <= 0 || source.planes <= 0) return kPiNoError;
  ImageBuffer* square = newImageBuffer(side, side, kPixelRGBA8);
  if (!square) return kPiOutOfMemory;

  // A 300 x 200 source has side 200, left 50 and top 0; an odd remainder leaves the extra column
  // or row at the right or bottom.
  const int32_t left = (source.width - side) / 2, top = (source.height - side) / 2;
  // With one or two planes only plane 0 is read and repeated for all three colours; planes after
  // the third are ignored.
  const bool gray = source.planes < 3;
  constexpr float k = 1.0f / 255.0f;
  for (int32_t y = 0; y < side; ++y) {
    // Widened to size_t before multiplying, so the offset is not limited to 32 bits. Adding
    // planeSize to an index in this row gives the same pixel in the next plane.
    const uint8_t* row = source.pixels + size_t(top + y) * size_t(source.width) + size_t(left);
    for (int32_t x = 0; x < side; ++x) {
      const float red = float(row[x]) * k;
      const float green = gray ? red : float(row[size_t(source.planeSize) + size_t(x)]) * k;
      const float blue = gray ? red : float(row[2 * size_t(source.planeSize) + size_t(x)]) * k;
      writeNormalized(*square, 0, x, y, RgbaFloat{red, green, blue, 1.0f});
    }
  }
  PiResult result = buildPyramid(*square);
  // Both outcomes reach destroyImageBuffer, so the temporary buffer is released on failure too.
  if (result == kPiNoError) result = copyImageBuffer(*square, thumbnail);
  destroyImageBuffer(square);
  return result;
}

PiResult copyThumbnailOut(const ImageBuffer& thumbnail, ImageBuffer& destination) {
  if (!hasTiles(thumbnail)) return kPiNoError;
  return copyImageBuffer(thumbnail, destination);
}

PiResult copyThumbnailIn(ImageBuffer& thumbnail, const ImageBuffer& source) {
  if (!hasTiles(thumbnail) || !hasTiles(source)) return kPiNoError;
  return copyImageBuffer(source, thumbnail);
}

}  // namespace corvantix
