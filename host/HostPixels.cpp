/*
 * Reads and writes single pixels in the host's interleaved data, converting between stored samples
 * and floats in 0..1. The depth class gives the sample size, the requested plane range the samples
 * per pixel, and the row bytes the step between lines. Host buffers are addressed relative to the
 * band's corner, so the band must be the rectangle the data was requested for. Output goes to the
 * host's buffer or to the proxy picture, depending on the render mode in the settings.
 */
#include "host/HostPixels.h"

#include <cstring>

#include "host/CallContext.h"
#include "host/HostRects.h"
#include "host/RunState.h"
#include "settings/SettingsRecord.h"

namespace corvantix {

namespace {

// The right and bottom edges are exclusive: in a band from 0 to 10, x = 9 is inside and x = 10 is
// not.
bool insideBand(int32_t x, int32_t y, const Rect& band) {
  return x >= band.left && x < band.right && y >= band.top && y < band.bottom;
}

float readSample(const uint8_t* at, DepthClass depth) {
  switch (depth) {
    case DepthClass::eightBit: return float(*at);
    case DepthClass::sixteenBit: {
      // Copying the bytes avoids reading through a pointer that may not be aligned for the sample
      // type.
      uint16_t v;
      std::memcpy(&v, at, sizeof v);
      return float(v);
    }
    case DepthClass::floatingPoint: {
      float v;
      std::memcpy(&v, at, sizeof v);
      return v;
    }
  }
  return 0.0f;
}

// The value arrives clamped to 0..1, so the product fits the sample type.
void writeSample(uint8_t* at, DepthClass depth, float value) {
  // The integer conversions below truncate: with a full scale of 255, 0.5 becomes 127.5 and is
  // stored as 127.
  const float scaled = value * depthFullScale(depth);
  switch (depth) {
    case DepthClass::eightBit: *at = uint8_t(scaled); break;
    case DepthClass::sixteenBit: {
      const uint16_t v = uint16_t(scaled);
      std::memcpy(at, &v, sizeof v);
      break;
    }
    case DepthClass::floatingPoint: std::memcpy(at, &scaled, sizeof scaled); break;
  }
}

struct HostPixelLayout {
  std::size_t pixelBytes;
  int32_t samples;
};

// Plane bounds are inclusive: 0 to 3 is four samples, or 8 bytes per pixel at two bytes each. A
// reversed range gives zero bytes.
HostPixelLayout layoutOf(int16_t loPlane, int16_t hiPlane, DepthClass depth) {
  const int32_t samples = hiPlane - loPlane + 1;
  return {std::size_t(samples > 0 ? samples : 0) * depthSampleBytes(depth), samples};
}

// The proxy is addressed from its own origin, not the band's, and holds 8-bit samples plane after
// plane.
void writeProxyPixel(int32_t x, int32_t y, const PixelValue& value) {
  RenderRun& run = callContext.runState->render;
  if (!run.proxyPixels || x < 0 || y < 0 || x >= run.proxyWidth || y >= run.proxyHeight) return;
  const float channels[3] = {value.red, value.green, value.blue};
  // With fewer than three planes only the first is written, from green; with more than three, only
  // the first three are written.
  const int32_t planes = run.proxyPlanes < 3 ? 1 : 3;
  for (int32_t p = 0; p < planes; ++p) {
    const float channel = planes == 1 ? value.green : channels[p];
    // Plane, row and column offsets add up: plane 1, x = 3, y = 2 in a proxy 10 wide with plane
    // size 100 lands at 100 + 20 + 3 = 123.
    run.proxyPixels[std::size_t(p) * std::size_t(run.proxyPlaneSize) + std::size_t(y) * std::size_t(run.proxyWidth) +
                    std::size_t(x)] = uint8_t(channel * 255.0f);
  }
}

void writeHostPixel(int32_t x, int32_t y, const PixelValue& value, const Rect& band) {
  const FilterRecord& record = *filterRecord();
  const Rect out = getOutRect();
  const int32_t column = x - band.left;
  const int32_t row = y - band.top;
  // The out rectangle may be smaller than the band, so pixels past its width or height are
  // dropped. Column and row cannot be negative, as writeOutputPixel has already tested the band.
  if (!record.outData || column >= rectWidth(out) || row >= rectHeight(out)) return;
  const DepthClass depth = hostDepthClass();
  const HostPixelLayout layout = layoutOf(record.outLoPlane, record.outHiPlane, depth);
  uint8_t* pixel = static_cast<uint8_t*>(record.outData) + std::ptrdiff_t(row) * record.outRowBytes +
                   std::ptrdiff_t(column) * std::ptrdiff_t(layout.pixelBytes);
  const std::size_t step = depthSampleBytes(depth);
  // Green alone is enough here, because readSourcePixel gives all three colours the same value
  // when it reads fewer than three samples.
  if (layout.samples < 3) {
    writeSample(pixel, depth, value.green);
  } else {
    writeSample(pixel, depth, value.red);
    writeSample(pixel + step, depth, value.green);
    writeSample(pixel + 2 * step, depth, value.blue);
  }
  // Alpha sits at index inLayerPlanes and is written only if the requested planes reach it: index
  // 3 needs at least four samples.
  if (hasEditableTransparency(record.filterCase) && record.inLayerPlanes < layout.samples)
    writeSample(pixel + std::size_t(record.inLayerPlanes) * step, depth, value.alpha);
}

}  // namespace

DepthClass hostDepthClass() {
  const FilterRecord& record = *filterRecord();
  if (record.imageMode == kPiModeGray32 || record.imageMode == kPiModeRgb96 || record.depth == 32)
    return DepthClass::floatingPoint;
  // Sixteen bits need both the mode and the depth to agree, while depth 32 alone was enough for
  // floating point above. Whatever is left counts as 8-bit.
  if ((record.imageMode == kPiModeGray16 || record.imageMode == kPiModeRgb48) && record.depth == 16)
    return DepthClass::sixteenBit;
  return DepthClass::eightBit;
}

PixelValue readSourcePixel(int32_t x, int32_t y, const Rect& band) {
  const FilterRecord& record = *filterRecord();
  // With no data, or outside the band, alpha is zero too, so the pixel reads as transparent black.
  if (!record.inData || !insideBand(x, y, band)) return {0.0f, 0.0f, 0.0f, 0.0f};
  const DepthClass depth = hostDepthClass();
  const HostPixelLayout layout = layoutOf(record.inLoPlane, record.inHiPlane, depth);
  const uint8_t* pixel = static_cast<const uint8_t*>(record.inData) + std::ptrdiff_t(y - band.top) * record.inRowBytes +
                         std::ptrdiff_t(x - band.left) * std::ptrdiff_t(layout.pixelBytes);
  const std::size_t step = depthSampleBytes(depth);
  const float inverse = 1.0f / depthFullScale(depth);
  PixelValue value{};
  if (layout.samples < 3) {
    value.red = value.green = value.blue = readSample(pixel, depth) * inverse;
  } else {
    value.red = readSample(pixel, depth) * inverse;
    value.green = readSample(pixel + step, depth) * inverse;
    value.blue = readSample(pixel + 2 * step, depth) * inverse;
  }
  // A pixel counts as opaque when the image has no editable transparency or the request did not
  // reach the alpha plane.
  value.alpha = hasEditableTransparency(record.filterCase) && record.inLayerPlanes < layout.samples
                    ? readSample(pixel + std::size_t(record.inLayerPlanes) * step, depth) * inverse
                    : 1.0f;
  return value;
}

void writeOutputPixel(int32_t x, int32_t y, const PixelValue& value, const Rect& band) {
  if (!insideBand(x, y, band)) return;
  // Other render modes write nothing.
  switch (callContext.settings->renderMode) {
    case kRenderFinal: writeHostPixel(x, y, value, band); break;
    case kRenderPreview: writeProxyPixel(x, y, value); break;
    default: break;
  }
}

float readMaskValue(int32_t x, int32_t y, const Rect& band) {
  const FilterRecord& record = *filterRecord();
  // The band is tested before the mask, so a point outside it counts as unselected even when the
  // host has no mask.
  if (!insideBand(x, y, band)) return 0.0f;
  if (!record.haveMask || !record.maskData) return 1.0f;
  const uint8_t* row =
      static_cast<const uint8_t*>(record.maskData) + std::ptrdiff_t(y - band.top) * record.maskRowBytes;
  // The mask is read as one byte per pixel, whatever the depth of the image.
  return float(row[x - band.left]) / 255.0f;
}

}  // namespace corvantix
