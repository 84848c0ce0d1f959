#pragma once

#include <algorithm>
#include <cstdint>

#include "render/RenderTables.h"
#include "render/Saturate.h"

namespace corvantix {

// Helpers shared by render preparation and the per-pixel components.

// Radius in image pixels of a size slider: a² / 10 thousandths of the smaller image side m,
// never below 1 (and capped at kMaxRadiusPixels).
int32_t radiusPixels(int32_t slider, int32_t minSide);

// min(W, H) / 1000, at least 1e-6.
float sizeFactorFor(int32_t width, int32_t height);

// Whole-degree direction of a pad vector (x right, y down): (1, 0) gives 0, (0, 1) 90.
int32_t padAngle(float x, float y);

// Curve T at a 15-bit position, interpolated in 128 steps; the result is 128 × T's scale.
// Inline, so that the three channels' lookups at one position share the index arithmetic.
inline int32_t rampLookup(const int32_t* curve, int32_t position) {
  const int64_t v = std::max<int32_t>(position, 0);
  const int64_t index = std::min<int64_t>(((v + 1) >> 7) & 511, kCurveEntries - 1);
  const int64_t next = std::min<int64_t>(index + 1, kCurveEntries - 1);
  const int64_t fraction = v & 127;
  const int64_t value = curve[index] * (128 - fraction) + curve[next] * fraction;
  return static_cast<int32_t>(clampTo(value, 0, INT32_MAX));
}

// Body texture units per render pixel.
float bodyNoiseStep(int32_t sunDetail, int32_t previewZoom, float sizeFactor);

// Flare streak noise scale before the preview zoom.
int32_t streakScale(int32_t flareDetail, float sizeFactor);

}  // namespace corvantix
