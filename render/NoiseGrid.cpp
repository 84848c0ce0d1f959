#include "render/NoiseGrid.h"

#include <algorithm>
#include <cstdlib>

#include "render/FractalNoise.h"
#include "render/Saturate.h"

namespace corvantix {

namespace {

// The walk's step count along its main axis: it passes or meets the end.
int64_t mainSteps(int64_t stride, int64_t dx, int64_t dy) {
  const int64_t main = std::max(std::llabs(dx), std::llabs(dy));
  return (main + stride - 1) / stride;
}

}  // namespace

WalkBounds smearWalkBounds(int32_t stride, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  // The error term stays within [-loss, gain), so after n steps the minor axis has moved at
  // most (n + 1) × gain / loss + 1/2 strides: below its end plus 2.5 strides.
  const int64_t margin = 3 * int64_t{stride};
  return {std::min(x0, x1) - margin, std::min(y0, y1) - margin, std::max(x0, x1) + margin, std::max(y0, y1) + margin};
}

int64_t smearWalkSamples(int32_t stride, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  return mainSteps(stride, x1 - x0, y1 - y0) + 1;
}

void fillNoiseGrid(const RenderTables& tables, const NoiseGrid& grid) {
  constexpr int32_t kChunk = 512;
  uint32_t xs[kChunk], ys[kChunk];
  int32_t noises[kChunk];
  for (int32_t row = 0; row < grid.height; ++row) {
    std::fill(ys, ys + kChunk, static_cast<uint32_t>(grid.top + row));
    uint16_t* out = grid.values + int64_t{row} * grid.width;
    for (int32_t column = 0; column < grid.width; column += kChunk) {
      const int32_t count = std::min(kChunk, grid.width - column);
      for (int32_t i = 0; i < count; ++i) xs[i] = static_cast<uint32_t>(grid.left + column + i);
      fractalNoises(tables, xs, ys, count, noises);
      for (int32_t i = 0; i < count; ++i) out[column + i] = static_cast<uint16_t>(noises[i]);
    }
  }
}

int32_t smearNoiseOnGrid(const RenderTables& tables, const NoiseGrid& grid, int64_t x0, int64_t y0, int64_t x1,
                         int64_t y1) {
  const int64_t stride = tables.smearStep;
  const int64_t dx = x1 - x0, dy = y1 - y0;
  const int64_t ax = 2 * std::llabs(dx), ay = 2 * std::llabs(dy);
  const bool alongX = ay < ax;
  // Steps of the walk as steps through the grid's values.
  const int64_t xStep = stride * signOf(dx), yStep = stride * signOf(dy) * grid.width;
  const int64_t mainStep = alongX ? xStep : yStep, minorStep = alongX ? yStep : xStep;
  const int64_t gain = alongX ? ay : ax, loss = alongX ? ax : ay;
  int64_t error = gain - (loss >> 1);
  const int64_t steps = mainSteps(stride, dx, dy);
  const uint16_t* at = grid.values + (y0 - grid.top) * grid.width + (x0 - grid.left);
  int64_t sum = *at;
  for (int64_t k = 0; k < steps; ++k) {
    const int64_t minor = ~(error >> 63);  // all ones where the error term has reached 0
    at += (minorStep & minor) + mainStep;
    error += gain - (loss & minor);
    sum += *at;
  }
  return static_cast<int32_t>(quotient(sum, steps + 1));
}

}  // namespace corvantix
