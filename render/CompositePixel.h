// One pixel of a finished render block combined with the image: the light conditioned,
// glued onto the source, put over the preview's checkerboard and limited by the selection.
#pragma once

#include <cstdint>

#include "image/PixelTypes.h"
#include "image/ScratchCell.h"

namespace corvantix {

// What every pixel of one render shares, fixed before the dispatch.
struct CompositeSetup {
  int32_t renderMode;
  int32_t glue;
  bool hdr;             // the light itself goes out, no glue mode applies
  bool grayscale;       // the host image has fewer than three colour planes
  bool transparency;    // the host image has a transparency plane
  bool integerSources;  // sources come from integer samples (8 or 16 bits): within 0 ... 2
};

// x, y in the render rectangle; source is the normalised source pixel, mask the selection 0 ... 1.
// Outside HDR the result lies within 0 ... 1 in every channel, as the output writers need.
RgbaFloat compositePixel(const CompositeSetup& setup, int32_t x, int32_t y, const ScratchCell& cell,
                         const RgbaFloat& source, float mask);

// compositePixel over `count` cells of a row, starting at (x, y): the same values, each step
// resolved once for the row and the glue's conversions unchecked where integerSources and the
// conditioned light keep them in range. mask may be null (fully selected); source is read only
// where compositeReadsSource says so.
void compositeRow(const CompositeSetup& setup, int32_t x, int32_t y, int32_t count, const ScratchCell* cells,
                  const RgbaFloat* source, const float* mask, RgbaFloat* out);

// Whether compositing a row with this selection reads the source at all: not for "normal" (or
// HDR) light over a fully selected row without transparency, nor where a preview's checkerboard
// stands in for it.
bool compositeReadsSource(const CompositeSetup& setup, const float* mask, int32_t count);

// Over-range light spills into the other colours, so a float light turns white, not orange.
void floatSpill(RgbaFloat& light);

}  // namespace corvantix
