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
  bool filled;   // every entry is drawn, as the walks of eight need
  uint64_t sampled255[(kStreakSpan * kStreakSpan + 63) / 64];
  // Eight bytes more: the walks of eight read an entry as the low byte of a 32-bit load, and
  // the fill stores eight at a time.
  uint8_t value[kStreakSpan * kStreakSpan + 8];
};

constexpr uint8_t kUnknownSample = 255;

// Prepares the samples of a block of at most kTaskTileSize pixels a side; none is known yet.
void startStreakSamples(StreakSamples& samples, const RenderFrame& frame, const Rect& block);

// streakNoise at the frame's scale, through the task's samples; equal to streakNoise.
int32_t streakNoise(const RenderTables& tables, StreakSamples& samples, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// One walk of streakNoise as steps through the entries of a task's samples: the entry on the
// main line, the other line otherDelta entries away, each weighted as in the walk.
struct StreakWalk {
  int32_t at, otherDelta;
  int32_t sharedStep, lineStep;  // entries a step along the walk, and onto the next line, move
  int32_t error, major2, minor2, wOther;
  int32_t steps;  // points after the first
};

// The walk of (x0, y0) to (x1, y1) through the samples; false where streakNoise would not walk
// them (a single point, or a point outside them).
bool streakWalkOf(const StreakSamples& samples, int32_t x0, int32_t y0, int32_t x1, int32_t y1, StreakWalk& walk);

// The coordinates of the samples' columns and rows on the lattice, rounded up to whole groups
// of eight columns.
constexpr int32_t kStreakColumnsOfEight = (kStreakSpan + 7) / 8 * 8;
struct StreakLattice {
  alignas(32) int32_t columnCell[kStreakColumnsOfEight], columnShear[kStreakColumnsOfEight];
  int32_t rowCell[kStreakSpan], rowShear[kStreakSpan];
};

// Where the processor has AVX2: draws every entry of the samples (false, nothing drawn, without
// it), so that they can be walked eight at a time, noise for noise equal to streakNoise.
bool haveStreakWalksOfEight();
bool fillStreakSamplesOfEight(const RenderTables& tables, StreakSamples& samples);
void streakWalksOfEight(const StreakSamples& samples, const StreakWalk* walks, int32_t* noises);

// The fill's entries, row by row, eight at a time: false without AVX2.
bool streakEntriesOfEight(const RenderTables& tables, const StreakLattice& lattice, uint8_t* values);

}  // namespace corvantix
