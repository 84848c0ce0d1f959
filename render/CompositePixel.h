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
  bool hdr;           // the light itself goes out, no glue mode applies
  bool grayscale;     // the host image has fewer than three colour planes
  bool transparency;  // the host image has a transparency plane
};

// x, y in the render rectangle; source is the normalised source pixel, mask the selection 0 ... 1.
// Outside HDR the result lies within 0 ... 1 in every channel, as the output writers need.
RgbaFloat compositePixel(const CompositeSetup& setup, int32_t x, int32_t y, const ScratchCell& cell,
                         const RgbaFloat& source, float mask);

// compositePixel in its two halves. The first depends on the light alone, so render tasks run it
// on their own cells; the second needs the source and runs where the host's pixels are.
RgbaFloat conditionLight(const CompositeSetup& setup, const RenderLight& light);
RgbaFloat blendConditioned(const CompositeSetup& setup, int32_t x, int32_t y, const RgbaFloat& light, int32_t rimWeight,
                           const RgbaFloat& source, float mask);

// Over-range light spills into the other colours, so a float light turns white, not orange.
void floatSpill(RgbaFloat& light);

}  // namespace corvantix
