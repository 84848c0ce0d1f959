#pragma once

#include <cstdint>

#include "render/RenderTables.h"
#include "settings/SettingsRecord.h"

namespace corvantix {

// The quantities renderBlock derives once per task: radii and spans in quarter pixels of the
// render rectangle, component counts and gains, and the sun centre in render pixels.
struct RenderFrame {
  int32_t rsun, rhalo, haloSpan;
  int32_t rbow, rbowOut, bowSpan;
  int32_t flareInner, rflare, flareSpan;
  int32_t rsunRim, edgeStart;
  int32_t spikes, flares;
  int32_t wedgeWidth, flareGain;
  int32_t detailFactor;
  int32_t streak;  // the flare noise scale; it wraps like the noise products it feeds
  int32_t previewZoom;
  int32_t masterBrightness;
  int32_t sunType;
  int32_t vortices, monopoles, swirlCount;
  int32_t cx, cy;
};

// Expects settings already passed through limitRenderSettings.
RenderFrame makeRenderFrame(const RenderTables& tables, const SettingsRecord& settings);

// One pixel's place relative to the sun: u, v render pixels from the pixel to the centre,
// n its quarterDistance, g its diamondAngle.
struct PixelPosition {
  int32_t i, j;
  int32_t u, v;
  int32_t n;
  int32_t g;
};

PixelPosition pixelPosition(const RenderFrame& frame, int32_t row, int32_t column);

// pixelPosition of count pixels of a row from firstColumn on, except that g is formed only where
// the flares draw (flareInner <= n < rflare) and is 0 elsewhere.
void pixelPositions(const RenderFrame& frame, int32_t row, int32_t firstColumn, int32_t count, PixelPosition* pixels);

// Four times the distance of (u, v), in 64-bit so that far pixels keep their true distance.
int32_t quarterDistance(int32_t u, int32_t v);

// Angle of (u, v), 16384 per turn, linear in u / (|u| + |v|) rather than in the true angle.
int32_t diamondAngle(int32_t u, int32_t v);

// Light in three channels on the 15-bit scale; 64-bit so that sums and gains never overflow.
struct Light {
  int64_t channel[kChannels];
};

}  // namespace corvantix
