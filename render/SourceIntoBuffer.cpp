#include "render/SourceIntoBuffer.h"

#include <cstring>

#include "host/CallContext.h"
#include "host/HostImageAccess.h"
#include "host/HostPixels.h"
#include "host/HostRects.h"
#include "host/HostState.h"
#include "image/ImageBuffer.h"
#include "image/PixelAccess.h"
#include "settings/SettingsRecord.h"

namespace corvantix {

namespace {

PixelType pixelTypeFor(DepthClass depth) {
  switch (depth) {
    case DepthClass::eightBit: return kPixelRGBA8;
    case DepthClass::sixteenBit: return kPixelRGBA16;
    case DepthClass::floatingPoint: return kPixelRGBAFloat;
  }
  return kPixelRGBA8;
}

template <typename Sample>
Sample sampleAt(const uint8_t* pixel, int32_t index) {
  Sample value;
  std::memcpy(&value, pixel + size_t(index) * sizeof(Sample), sizeof value);
  return value;
}

struct HostBlock {
  const uint8_t* data;
  int32_t rowBytes;
  int32_t samples;     // per pixel
  int32_t alphaIndex;  // the transparency sample, or -1
  Rect block;          // in buffer coordinates
};

// Copies the host's samples unchanged: the buffer's type has the host depth's scale.
template <typename Sample, typename Write>
void copyBlock(const HostBlock& host, Sample opaque, Write write) {
  const bool grey = host.samples < 3;
  for (int32_t y = host.block.top; y < host.block.bottom; ++y) {
    const uint8_t* pixel = host.data + std::ptrdiff_t(y - host.block.top) * host.rowBytes;
    for (int32_t x = host.block.left; x < host.block.right; ++x, pixel += size_t(host.samples) * sizeof(Sample)) {
      const Sample red = sampleAt<Sample>(pixel, 0);
      const Sample green = grey ? red : sampleAt<Sample>(pixel, 1);
      const Sample blue = grey ? red : sampleAt<Sample>(pixel, 2);
      const Sample alpha = host.alphaIndex >= 0 ? sampleAt<Sample>(pixel, host.alphaIndex) : opaque;
      write(x, y, red, green, blue, alpha);
    }
  }
}

void copyHostBlock(ImageBuffer& buffer, const HostBlock& host) {
  switch (buffer.pixelType) {
    case kPixelRGBA8:
      copyBlock<uint8_t>(host, 255, [&](int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        writeRaw8(buffer, 0, x, y, r, g, b, a);
      });
      break;
    case kPixelRGBA16:
      copyBlock<uint16_t>(host, 32768, [&](int32_t x, int32_t y, uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
        writeRaw16(buffer, 0, x, y, r, g, b, a);
      });
      break;
    case kPixelRGBAFloat:
      copyBlock<float>(host, 1.0f, [&](int32_t x, int32_t y, float r, float g, float b, float a) {
        writeRawFloat(buffer, 0, x, y, {r, g, b, a});
      });
      break;
    default: break;
  }
}

}  // namespace

bool readSourceIntoBuffer(ImageBuffer& buffer) {
  if (!hasTiles(buffer)) return true;
  SettingsRecord& settings = *callContext.settings;
  const HostState saved = saveHostState();
  settings.panX = settings.panY = 0;
  setupFinalArea();
  const FilterRecord& record = *filterRecord();
  const Rect filter = getFilterRect();
  const Rect onePixel{filter.top, filter.left, filter.top + 1, filter.left + 1};
  const bool matches = pixelTypeFor(hostDepthClass()) == buffer.pixelType;
  bool delivered = true;
  for (int32_t t = buffer.firstTile[0]; t <= buffer.lastTile[0] && delivered; ++t) {
    const Rect tile = tileRect(buffer, t);
    // Buffer positions count from the filter rectangle's corner, as render positions do.
    requestArea({tile.top + filter.top, tile.left + filter.left, tile.bottom + filter.top, tile.right + filter.left});
    setOutRect(onePixel);
    setMaskRect(onePixel);
    delivered = advanceHost();
    if (!delivered || !matches || !record.inData) continue;
    const int32_t samples = record.inHiPlane - record.inLoPlane + 1;
    const int32_t alphaIndex =
        hasEditableTransparency(record.filterCase) && record.inLayerPlanes < samples ? record.inLayerPlanes : -1;
    copyHostBlock(buffer, {static_cast<const uint8_t*>(record.inData), record.inRowBytes, samples, alphaIndex, tile});
  }
  restoreHostState(saved);
  return delivered;
}

}  // namespace corvantix
