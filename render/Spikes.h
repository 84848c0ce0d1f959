#pragma once

#include "render/PixelFrame.h"
#include "render/RenderTables.h"

namespace corvantix {

// Diffraction rays through the centre, coloured by distance through spikeColour.
// For n >= rsun when at least one spike is set.
Light spikeLight(const RenderTables& tables, const RenderFrame& frame, const PixelPosition& pixel);

// spikeLight in two steps: the rays' sum at (u, v), then its colour at quarterDistance n.
int64_t spikeSum(const RenderTables& tables, const RenderFrame& frame, int64_t u, int64_t v);
Light spikeColour(const RenderTables& tables, const RenderFrame& frame, int32_t n, int64_t sum);

// spikeColour in two steps: the colour at a distance, three quarters of an interpolation
// between two entries (each channel within 3 × 2^15), and its light for a sum of rays.
struct SpikeWeights {
  int32_t channel[kChannels];
};
SpikeWeights spikeColourWeights(const RenderTables& tables, const RenderFrame& frame, int32_t n);
inline Light spikeColour(const SpikeWeights& weights, int64_t sum) {
  Light light;
  for (int c = 0; c < kChannels; ++c) light.channel[c] = (weights.channel[c] * sum) >> 3;
  return light;
}

// Columns of a row whose spike sums nobody reads, first ... end - 1: the sun disc covers them.
struct UnlitColumns {
  int32_t first, end;
};

// spikeSum for count pixels of one row, whose u runs uFirst, uFirst - 1, ... at the same v.
// Each ray visits only the columns within its width, so a pixel costs only the rays near it;
// the sums are the same integers as spikeSum's, except in the unlit columns, which stay 0.
void spikeRowSums(const RenderTables& tables, const RenderFrame& frame, int64_t v, int64_t uFirst, int32_t count,
                  UnlitColumns unlit, int64_t* sums);

}  // namespace corvantix
