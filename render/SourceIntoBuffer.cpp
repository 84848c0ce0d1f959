/*
 * Walks the tiles of buffer level 0, asks the host for the matching source area of each, and
 * copies the delivered samples over in the buffer's own sample type. The host state is saved
 * before the pan is zeroed and the final area set up, and restored after the last request, so the
 * steps in between must not return early. The pixel type selects one copy loop, which is shared by
 * the three sample formats.
 */
#include "render/SourceIntoBuffer.h"

#include <cstring>

#include "image/ImageBuffer.h"
#include "image/PixelAccess.h"
#include "render/HostState.h"
#include "render/RenderArea.h"

namespace corvantix {

namespace {

template <typename Sample>
Sample sampleAt(const uint8_t* pixel, int32_t index) {
  // The index counts samples, not bytes: index 2 of uint16_t reads bytes 4 and 5. Copying bytes
  // avoids any alignment demand on the host's pointer.
  Sample value;
  std::memcpy(&value, pixel + size_t(index) * sizeof(Sample), sizeof value);
  return value;
}

// Copies the host's samples unchanged into the block (in buffer coordinates): the buffer's type
// has the host depth's scale.
template <typename Sample, typename Write>
void copyBlock(const HostBlockView& host, const Rect& block, Sample opaque, Write write) {
  const bool grey = host.inSamples < 3;
  for (int32_t y = block.top; y < block.bottom; ++y) {
    // The host's pointer stands for the block's top left corner, so rows count from block.top:
    // with top 256, y 258 reads two rows down.
    const uint8_t* pixel = host.in + std::ptrdiff_t(y - block.top) * host.inRowBytes;
    for (int32_t x = block.left; x < block.right; ++x, pixel += size_t(host.inSamples) * sizeof(Sample)) {
      const Sample red = sampleAt<Sample>(pixel, 0);
      const Sample green = grey ? red : sampleAt<Sample>(pixel, 1);
      const Sample blue = grey ? red : sampleAt<Sample>(pixel, 2);
      // A negative inAlpha means the host has no alpha sample, and the pixel becomes opaque.
      const Sample alpha = host.inAlpha >= 0 ? sampleAt<Sample>(pixel, host.inAlpha) : opaque;
      write(x, y, red, green, blue, alpha);
    }
  }
}

void copyHostBlock(ImageBuffer& buffer, const HostBlockView& host, const Rect& block) {
  switch (buffer.pixelType) {
    case kPixelRGBA8:
      copyBlock<uint8_t>(host, block, 255, [&](int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        writeRaw8(buffer, 0, x, y, r, g, b, a);
      });
      break;
    case kPixelRGBA16:
      copyBlock<uint16_t>(host, block, 32768,
                          [&](int32_t x, int32_t y, uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
                            writeRaw16(buffer, 0, x, y, r, g, b, a);
                          });
      break;
    case kPixelRGBAFloat:
      copyBlock<float>(host, block, 1.0f, [&](int32_t x, int32_t y, float r, float g, float b, float a) {
        writeRawFloat(buffer, 0, x, y, {r, g, b, a});
      });
      break;
    default: break;
  }
}

}  // namespace

bool readSourceIntoBuffer(ImageBuffer& buffer, SettingsRecord& settings, RenderRun& run, const RenderHost& host) {
  // An empty buffer counts as success and returns before any state is changed.
  if (!hasTiles(buffer)) return true;
  const HostState saved = saveHostState(settings, run, host);
  settings.panX = settings.panY = 0;
  setupFinalArea(settings, run, host);
  const HostImage image = host.image();
  const Rect& filter = image.filterRect;
  const HostSampling sampling{settings.previewZoom, settings.panX, settings.panY};
  const bool matches = pixelTypeFor(image.depth) == buffer.pixelType;
  bool delivered = true;
  for (int32_t t = buffer.firstTile[0]; t <= buffer.lastTile[0] && delivered; ++t) {
    // With filter.top 10, a tile starting at row 256 is requested from row 266 but written at row
    // 256.
    const Rect tile = tileRect(buffer, t);
    // Buffer positions count from the filter rectangle's corner, as render positions do.
    const Rect area{tile.top + filter.top, tile.left + filter.left, tile.bottom + filter.top, tile.right + filter.left};
    HostBlockView view{};
    delivered = host.requestSource(area, sampling, view);
    // A type mismatch or a null view leaves the tile unwritten without counting as failure; only a
    // refused request ends the loop.
    if (!delivered || !matches || !view.in) continue;
    copyHostBlock(buffer, view, tile);
  }
  restoreHostState(saved, settings, run, host);
  return delivered;
}

}  // namespace corvantix
