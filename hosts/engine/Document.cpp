/*
 * Creates documents and reads or writes their samples one at a time as doubles. Pixels lie row
 * after row without gaps, the planes of a pixel side by side and transparency after the colours.
 * The size functions derive from depth, colour planes and transparency, so makeDocument sets those
 * before it allocates. The optional mask is separate, with one byte per pixel.
 */
#include <algorithm>
#include <cstring>

#include "hosts/engine/Engine.h"

namespace corvantix::hosts {

namespace {

struct ModeLayout {
  int16_t imageMode, depth, colourPlanes;
};

constexpr ModeLayout kModeLayouts[] = {
    {kPiModeGrayScale, 8, 1}, {kPiModeRgb, 8, 3},     {kPiModeMultichannel, 8, 3}, {kPiModeGray16, 16, 1},
    {kPiModeRgb48, 16, 3},    {kPiModeGray32, 32, 1}, {kPiModeRgb96, 32, 3},
};

// For a 16-bit RGB document 10 wide with transparency, a row is 80 bytes, so x 2, y 3, plane 1
// lies at 3 * 80 + (2 * 4 + 1) * 2 = 258. Coordinates are not checked; callers keep them inside
// the document.
size_t sampleOffset(const EngineDocument& document, int32_t x, int32_t y, int plane) {
  return size_t(y) * size_t(documentRowBytes(document)) +
         (size_t(x) * size_t(documentPlanes(document)) + size_t(plane)) * size_t(documentSampleBytes(document));
}

// Out-of-range values (and NaN, as 0) land on the nearest representable sample.
template <class Sample>
Sample saturate(double value, double largest) {
  // NaN fails the comparison and so becomes 0. The cast drops fractions: 254.9 is stored as 254.
  return value >= 0 ? Sample(std::min(value, largest)) : Sample(0);
}

}  // namespace

EngineDocument makeDocument(int32_t width, int32_t height, int16_t imageMode, bool transparency, bool selection) {
  EngineDocument document;
  document.width = width;
  document.height = height;
  document.imageMode = imageMode;
  for (const ModeLayout& layout : kModeLayouts) {
    if (layout.imageMode != imageMode) continue;
    document.depth = layout.depth;
    document.colourPlanes = layout.colourPlanes;
  }
  document.transparency = transparency;
  document.pixels.assign(size_t(documentRowBytes(document)) * size_t(height), 0);
  // 255 throughout selects the whole document; without a selection the mask stays empty.
  if (selection) document.mask.assign(size_t(width) * size_t(height), 255);
  return document;
}

int16_t documentPlanes(const EngineDocument& document) {
  return int16_t(document.colourPlanes + (document.transparency ? 1 : 0));
}

int32_t documentSampleBytes(const EngineDocument& document) { return document.depth / 8; }

int32_t documentRowBytes(const EngineDocument& document) {
  return document.width * documentPlanes(document) * documentSampleBytes(document);
}

double readDocumentSample(const EngineDocument& document, int32_t x, int32_t y, int plane) {
  const uint8_t* sample = document.pixels.data() + sampleOffset(document, x, y, plane);
  switch (document.depth) {
    case 16: {
      uint16_t value;
      // Copied instead of read through a cast pointer, since the byte buffer promises neither
      // alignment nor type.
      std::memcpy(&value, sample, sizeof value);
      return value;
    }
    case 32: {
      float value;
      std::memcpy(&value, sample, sizeof value);
      return value;
    }
    default: return *sample;
  }
}

void writeDocumentSample(EngineDocument& document, int32_t x, int32_t y, int plane, double value) {
  uint8_t* sample = document.pixels.data() + sampleOffset(document, x, y, plane);
  switch (document.depth) {
    case 16: {
      const auto stored = saturate<uint16_t>(value, 65535);
      std::memcpy(sample, &stored, sizeof stored);
      break;
    }
    case 32: {
      // Float samples are not clamped, so values below 0 or above 1 survive.
      const auto stored = float(value);
      std::memcpy(sample, &stored, sizeof stored);
      break;
    }
    default: *sample = saturate<uint8_t>(value, 255);
  }
}

}  // namespace corvantix::hosts
