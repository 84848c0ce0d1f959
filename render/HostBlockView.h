// The host's pixels of the block requested last, resolved once per block so that compositing
// reads and writes rows without asking the host record for every pixel. Same rules as the
// per-pixel access of the host layer: normalised samples, grey read into all three colours
// and written from green, transparency only in the editable-transparency cases.
#pragma once

#include <cstdint>

#include "image/PixelTypes.h"
#include "image/SampleDepth.h"

namespace corvantix {

struct HostBlockView {
  DepthClass depth;
  const uint8_t* in;                       // null: the source reads as transparent black
  int32_t inRowBytes, inSamples, inAlpha;  // inAlpha: sample index, or -1
  uint8_t* out;                            // null: nothing is written
  int32_t outRowBytes, outSamples, outAlpha;
  int32_t outColumns, outRows;  // the out rectangle's size
  const uint8_t* mask;          // null: fully selected
  int32_t maskRowBytes;
};

// Row by row over a block whose top-left host sample is (0, 0) of the view.
void readSourceRow(const HostBlockView& view, int32_t row, int32_t columns, RgbaFloat* to);
void readMaskRow(const HostBlockView& view, int32_t row, int32_t columns, float* to);
// Colours arrive within 0 ... 1 except for float images, which take them as they are.
void writeOutputRow(const HostBlockView& view, int32_t row, int32_t columns, const RgbaFloat* from);

}  // namespace corvantix
