#pragma once

#include <cstdint>

#include "render/RenderTables.h"
#include "render/Swirls.h"

namespace corvantix {

// fractalNoise at every point of a rectangle of texture coordinates, filled once for a task so
// that its smear walks read each value instead of computing it: the walks of one block cross
// the same points many times over (at the dialog's maxima about twelve times).
struct NoiseGrid {
  int64_t left, top;  // the texture point of values[0]
  int32_t width, height;
  uint16_t* values;  // row by row, and one entry more; fractalNoise stays below 2^10
};

// The grid's entries to allocate: one past its points, so that 32-bit reads of the last stay inside.
inline int64_t noiseGridEntries(const NoiseGrid& grid) { return int64_t{grid.width} * grid.height + 1; }

// The largest grid the walks read: its indices, every step and error term of a walk inside it,
// and a walk's sum of values fit 32 bits.
constexpr int64_t kMaxNoiseGridPoints = int64_t{1} << 21;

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

// fillNoiseGrid point by point, through fractalNoises; and row by row where the processor has
// AVX2, false (nothing written) without it.
void fillNoiseGridByPoints(const RenderTables& tables, const NoiseGrid& grid);
bool fillNoiseGridOfEight(const RenderTables& tables, const NoiseGrid& grid);

// One walk of smearNoise as steps through a grid's entries.
struct GridWalk {
  int32_t start;                // the entry of the first point
  int32_t mainStep, minorStep;  // entries a step of each axis moves
  int32_t gain, loss, error;    // the error term and its changes
  int32_t steps;                // points after the first
};

// The walk of smearNoise from (x0, y0) to (x1, y1) on a grid of at most kMaxNoiseGridPoints
// whose rectangle holds its smearWalkBounds.
GridWalk gridWalk(const RenderTables& tables, const NoiseGrid& grid, int64_t x0, int64_t y0, int64_t x1, int64_t y1);

// smearNoise(tables, x, y, x + push.dx, y + push.dy) of count points, read from the grid.
void smearNoisesOnGrid(const RenderTables& tables, const NoiseGrid& grid, const int32_t* x, const int32_t* y,
                       const Displacement* push, int32_t count, int32_t* noises);

// The walks eight at a time where the processor has AVX2: how many of the first it took, a
// multiple of 8 (0 without AVX2).
int32_t gridWalksOfEight(const uint16_t* values, const GridWalk* walks, int32_t count, int32_t* noises);

}  // namespace corvantix
