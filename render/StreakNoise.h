#pragma once

#include <cstdint>

#include "image/Rect.h"
#include "image/TaskLayout.h"
#include "render/PixelFrame.h"
#include "render/RenderTables.h"

namespace corvantix {

// The streaky noise of the flares: an anti-aliased line walk over a sheared lattice noise.

// Anti-aliased line walk over a sheared lattice noise, 0 ... 255. Its products wrap modulo 2^32.
int32_t streakNoise(const RenderTables& tables, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t scale);

// A streak reaches this far from its pixel (30 render pixels), with a row on either side.
constexpr int32_t kStreakMargin = 34;
constexpr int32_t kStreakSpan = kTaskTileSize + 2 * kStreakMargin;

// Every walk samples the lattice at whole grid points, and the streaks of neighbouring pixels
// cross the same points again and again: a task keeps each point's sample once drawn. The
// points are those within reach of one block's streaks, at one scale.
// An entry of kUnknownSample is drawn unless its bit in sampled255 says it is a true 255, which
// is rare, so that the usual lookup is one load and one comparison.
struct StreakSamples {
  int64_t left, top;  // the grid point of the first entry
  int32_t scale;
  bool cleared;  // entries are cleared at a task's first streak; most tasks have none
  uint64_t sampled255[(kStreakSpan * kStreakSpan + 63) / 64];
  uint8_t value[kStreakSpan * kStreakSpan];
};

constexpr uint8_t kUnknownSample = 255;

// Prepares the samples of a block of at most kTaskTileSize pixels a side; none is known yet.
void startStreakSamples(StreakSamples& samples, const RenderFrame& frame, const Rect& block);

// streakNoise at the frame's scale, through the task's samples; equal to streakNoise.
int32_t streakNoise(const RenderTables& tables, StreakSamples& samples, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

}  // namespace corvantix
