/*
 * Averages fractal noise along straight walks by reading a grid of values filled beforehand. The
 * grid must be filled before it is walked, and its rectangle must hold the bounds of each walk,
 * because no read is checked against its edges. Each walk is first reduced to entry steps and an
 * error term, then summed eight at a time or singly.
 */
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
  // Rounds up: at stride 4 a distance of 10 takes 3 steps and ends at 12, while 8 takes 2 and ends
  // exactly. Equal end points give 0 steps.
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
  // The extra one is the starting point, so a walk of no length still samples once.
  return mainSteps(stride, x1 - x0, y1 - y0) + 1;
}

void fillNoiseGrid(const RenderTables& tables, const NoiseGrid& grid) {
  if (!fillNoiseGridOfEight(tables, grid)) fillNoiseGridByPoints(tables, grid);
}

void fillNoiseGridByPoints(const RenderTables& tables, const NoiseGrid& grid) {
  constexpr int32_t kChunk = 512;
  uint32_t xs[kChunk], ys[kChunk];
  int32_t noises[kChunk];
  for (int32_t row = 0; row < grid.height; ++row) {
    // The row's y is the same for all its chunks, so one fill serves them; negative coordinates
    // wrap modulo 2^32.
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

GridWalk gridWalk(const RenderTables& tables, const NoiseGrid& grid, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  const int64_t stride = tables.smearStep;
  const int64_t dx = x1 - x0, dy = y1 - y0;
  const int64_t ax = 2 * std::llabs(dx), ay = 2 * std::llabs(dy);
  // On a tie y is the main axis.
  const bool alongX = ay < ax;
  const int64_t xStep = stride * signOf(dx), yStep = stride * signOf(dy) * grid.width;
  const int64_t gain = alongX ? ay : ax, loss = alongX ? ax : ay;
  // With stride 4, width 100, dx 10 and dy 4: main step 4, minor step 400, gain 8, loss 20, error
  // -2, 3 steps. The walk then reads start, +4, +408 and +412.
  return {static_cast<int32_t>((y0 - grid.top) * grid.width + (x0 - grid.left)),
          static_cast<int32_t>(alongX ? xStep : yStep),
          static_cast<int32_t>(alongX ? yStep : xStep),
          static_cast<int32_t>(gain),
          static_cast<int32_t>(loss),
          static_cast<int32_t>(gain - (loss >> 1)),
          static_cast<int32_t>(mainSteps(stride, dx, dy))};
}

namespace {

int32_t walkOnGrid(const uint16_t* values, const GridWalk& walk) {
  const uint16_t* at = values + walk.start;
  int32_t error = walk.error;
  int64_t sum = *at;
  for (int32_t k = 0; k < walk.steps; ++k) {
    const int32_t minor = ~(error >> 31);  // all ones where the error term has reached 0
    at += (walk.minorStep & minor) + walk.mainStep;
    error += walk.gain - (walk.loss & minor);
    sum += *at;
  }
  // The divisor counts the starting point, so it is at least 1.
  return static_cast<int32_t>(quotient(sum, int64_t{walk.steps} + 1));
}

}  // namespace

void smearNoisesOnGrid(const RenderTables& tables, const NoiseGrid& grid, const int32_t* x, const int32_t* y,
                       const Displacement* push, int32_t count, int32_t* noises) {
  constexpr int32_t kRun = 64;
  GridWalk walks[kRun];
  for (int32_t first = 0; first < count; first += kRun) {
    const int32_t run = std::min(kRun, count - first);
    for (int32_t k = 0; k < run; ++k) {
      const int64_t x0 = x[first + k], y0 = y[first + k];
      walks[k] = gridWalk(tables, grid, x0, y0, x0 + push[first + k].dx, y0 + push[first + k].dy);
    }
    // A run of 20 leaves 4 walks to the loop below; without AVX2 that loop takes them all.
    int32_t k = gridWalksOfEight(grid.values, walks, run, noises + first);
    for (; k < run; ++k) noises[first + k] = walkOnGrid(grid.values, walks[k]);
  }
}

}  // namespace corvantix
