#pragma once

#include <cstdint>

// Helpers shared by render preparation and the per-pixel components.

// Radius in image pixels of a size slider: a² / 10 thousandths of the smaller image side m,
// never below 1 (and capped at kMaxRadiusPixels).
int32_t radiusPixels(int32_t slider, int32_t minSide);

// min(W, H) / 1000, at least 1e-6.
float sizeFactorFor(int32_t width, int32_t height);

// Whole-degree direction of a pad vector (x right, y down): (1, 0) gives 0, (0, 1) 90.
int32_t padAngle(float x, float y);

// Curve T at a 15-bit position, interpolated in 128 steps; the result is 128 × T's scale.
int32_t rampLookup(const int32_t* curve, int32_t position);

// Body texture units per render pixel.
float bodyNoiseStep(int32_t sunDetail, int32_t previewZoom, float sizeFactor);

// Flare streak noise scale before the preview zoom.
int32_t streakScale(int32_t flareDetail, float sizeFactor);
