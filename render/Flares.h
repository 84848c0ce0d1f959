#pragma once

#include <cstdint>

#include "render/PixelFrame.h"
#include "render/RenderTables.h"
#include "render/StreakNoise.h"

namespace corvantix {

// Wedges of streaky light between the sun's edge and the flare radius.

// The diamond angle of a whole turn.
constexpr int32_t kTurn = 16384;
constexpr int32_t kWedgeBuckets = 64;
constexpr int32_t kWedgeBucketWidth = kTurn / kWedgeBuckets;
// The wedge profiles a task keeps: those of every wedge at most 4096 wide (flare width 100).
constexpr int32_t kWedgeProfiles = 2049;

// What a task keeps for its flares: for each 64th of the turn the wedges that can cover it (a
// pixel tests only those of its angle), and the samples its streaks cross.
struct FlareTask {
  Light unlit;  // the light of intensity 0, where no wedge or streak counts
  // d² / half at each distance d from the nearer wedge edge, where half < kWedgeProfiles
  bool keepsProfiles;
  int32_t profileAt[kWedgeProfiles];
  uint8_t bucketCount[kWedgeBuckets];
  uint8_t bucketWedges[kWedgeBuckets][kFlareWedges];
  StreakSamples streaks;
  // The streak noise of the run of pixels renderRun is at, walked eight at a time where the
  // processor can: the column's noise from runFirst on, or -1 where flareLight walks it itself.
  int32_t runRow, runFirst, runCount;
  int32_t runStreak[kTaskTileSize];
};

// Prepares a task's flares for a block of at most kTaskTileSize pixels a side.
void startFlareTask(FlareTask& task, const RenderTables& tables, const RenderFrame& frame, const Rect& block);

// Walks the streaks of a run of count pixels of one row (pixelPositions') at once, where the
// processor has AVX2; flareLight then reads them for the run's pixels.
void walkRunStreaks(const RenderTables& tables, const RenderFrame& frame, const PixelPosition* pixels, int32_t count,
                    FlareTask& task);

// For flareInner <= n < rflare. task: the task's flare state, started for the frame, or null
// to test every wedge and draw every sample here.
Light flareLight(const RenderTables& tables, const RenderFrame& frame, const PixelPosition& pixel, FlareTask* task);

}  // namespace corvantix
