/*
 * Equal sizes are copied through normalized values, so the two pixel types may differ; other sizes
 * leave at once through the resampler. The copy writes level 0 only, hence the pyramid build that
 * follows and supplies the result code.
 */
#include "image/CopyImageBuffer.h"

#include "image/PixelAccess.h"
#include "image/Pyramid.h"
#include "image/RectHelpers.h"
#include "image/Resample.h"

namespace corvantix {

PiResult copyImageBuffer(const ImageBuffer& source, ImageBuffer& destination) {
  if (!sameSize(source, destination)) return resampleImageBuffer(source, destination);
  if (hasTiles(source) && hasTiles(destination)) {
    const Rect area = intersectRects(levelRect(source, 0), levelRect(destination, 0));
    for (int32_t y = area.top; y < area.bottom; ++y)
      for (int32_t x = area.left; x < area.right; ++x)
        writeNormalized(destination, 0, x, y, readNormalized(source, 0, x, y));
  }
  return buildPyramid(destination);
}

}  // namespace corvantix
