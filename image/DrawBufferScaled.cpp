/*
 * Samples one pyramid level into a packed RGB array and hands that to the host in a single call.
 * The level follows from the step, so an output pixel costs one read however far the view is
 * zoomed out. Start and advance are converted to that level in fixed point before the loops. The
 * array is freed on return, once displayPixels is done with it.
 */
#include "image/DrawBufferScaled.h"

#include <algorithm>
#include <cmath>

#include "image/PixelAccess.h"
#include "image/RectHelpers.h"
#include "platform/HeapMemory.h"

namespace corvantix {

namespace {
// Fixed point with 8 fraction bits, kept in 64 bits so that no position can wrap.
int32_t levelPixel(int64_t position) { return int32_t(std::clamp<int64_t>(position >> 8, INT32_MIN, INT32_MAX)); }
}  // namespace

void drawBufferScaled(void* platformContext, PiDisplayPixelsProc displayPixels, const Rect& destination,
                      const ImageBuffer& buffer, int32_t startX, int32_t startY, int32_t step) {
  const int32_t rows = rectHeight(destination), columns = rectWidth(destination);
  if (!displayPixels || !hasTiles(buffer) || rows <= 0 || columns <= 0) return;
  const HeapPointer<uint8_t[]> bytes = allocateHeapArray<uint8_t>(size_t(rows) * size_t(columns) * 3);
  if (!bytes) return;

  step = std::max(step, 1);
  // Step 6 gives level 2, where the advance is 6 * 256 >> 2 = 384, or 1.5 level pixels. When the
  // pyramid ends sooner, topLevel caps the level and the advance grows to match.
  const int32_t level = std::min(buffer.topLevel, int32_t(std::ilogb(float(step))));
  const int64_t rowStart = (int64_t(startY) * 256) >> level;
  const int64_t columnStart = (int64_t(startX) * 256) >> level;
  const int64_t advance = (int64_t(step) * 256) >> level;
  uint8_t* out = bytes.get();
  for (int32_t r = 0; r < rows; ++r) {
    const int32_t y = levelPixel(rowStart + r * advance);
    for (int32_t c = 0; c < columns; ++c) {
      const uint32_t word = readRaw8(buffer, level, levelPixel(columnStart + c * advance), y);
      *out++ = uint8_t(redOf(word));
      *out++ = uint8_t(greenOf(word));
      *out++ = uint8_t(blueOf(word));
    }
  }

  PiPixelMap map{};
  map.version = 1;
  map.bounds = PiRect32{0, 0, rows, columns};
  map.imageMode = kPiModeRgb;
  map.rowBytes = 3 * columns;
  map.colBytes = 3;
  map.planeBytes = 1;
  map.baseAddr = bytes.get();
  const PiRect32 source{0, 0, rows, columns};
  displayPixels(&map, &source, destination.top, destination.left, platformContext);
}

}  // namespace corvantix
