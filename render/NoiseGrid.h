#pragma once

#include <cstdint>

#include "render/RenderTables.h"

namespace corvantix {

// fractalNoise at every point of a rectangle of texture coordinates, filled once for a task so
// that its smear walks read each value instead of computing it: the walks of one block cross
// the same points many times over (at the dialog's maxima about twelve times).
struct NoiseGrid {
  int64_t left, top;  // the texture point of values[0]
  int32_t width, height;
  uint16_t* values;  // row by row; fractalNoise stays below 2^10
};

// The rectangle a walk of smearNoise from (x0, y0) to (x1, y1) stays in: both axes move
// monotonically, the main one at most a stride past its end and the minor one at most
// 2.5 strides past its own.
struct WalkBounds {
  int64_t left, top, right, bottom;  // inclusive
};
WalkBounds smearWalkBounds(int32_t stride, int64_t x0, int64_t y0, int64_t x1, int64_t y1);

// How many points smearNoise samples from (x0, y0) to (x1, y1).
int64_t smearWalkSamples(int32_t stride, int64_t x0, int64_t y0, int64_t x1, int64_t y1);

// Fills grid.values (width × height entries) for its rectangle.
void fillNoiseGrid(const RenderTables& tables, const NoiseGrid& grid);

// smearNoise(tables, x0, y0, x1, y1) read from the grid, whose rectangle holds
// smearWalkBounds of the walk.
int32_t smearNoiseOnGrid(const RenderTables& tables, const NoiseGrid& grid, int64_t x0, int64_t y0, int64_t x1,
                         int64_t y1);

}  // namespace corvantix
