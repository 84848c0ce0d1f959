/*
 * Turns the prepared tables and limited settings into per-task geometry, then places pixels within
 * it. A frame is made first; the position functions subtract each pixel from its centre and derive
 * a distance and an angle from the offsets. Distances and radii are both in quarters of a render
 * pixel, so callers compare them directly to choose which lights reach a pixel.
 */
#include "render/PixelFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/RenderHelpers.h"
#include "render/RenderLimits.h"
#include "render/Saturate.h"

namespace corvantix {

namespace {

// Replaces only 0; a negative value passes through unchanged.
int32_t atLeastOne(int32_t value) { return value == 0 ? 1 : value; }

// The subtraction is 64-bit because centre minus pan can exceed 32 bits.
int32_t centreInRenderPixels(int32_t centrePixel, int32_t pan, int32_t zoom) {
  const float offset = static_cast<float>(static_cast<int64_t>(centrePixel) - pan);
  const int32_t centre = saturateTo<int32_t>(offset / static_cast<float>(zoom));
  return static_cast<int32_t>(clampTo(centre, -kMaxCentreOffset, kMaxCentreOffset));
}

}  // namespace

// Reads previewZoom, minSide, streakScale and the centre from the tables, so prepareRender must
// have run; it keeps the zoom at 1 or more, which the divisions here need. For a sun of 100 pixels
// at zoom 2, rsun is 200, rsunRim 204 and edgeStart 163.
RenderFrame makeRenderFrame(const RenderTables& tables, const SettingsRecord& settings) {
  RenderFrame frame{};
  const int32_t zoom = tables.previewZoom;
  const int32_t m = tables.minSide;
  const int32_t sunPixels = radiusPixels(settings.sunRadius, m);
  frame.rsun = std::max(0, (sunPixels * 4) / zoom);
  const int32_t rhalo = ((sunPixels + radiusPixels(settings.haloRadius, m)) * 4) / zoom;
  frame.haloSpan = atLeastOne(rhalo - frame.rsun);
  frame.rhalo = atLeastOne(rhalo);
  frame.rbow = atLeastOne((radiusPixels(settings.bowRadius, m) * 4) / zoom);
  frame.rbowOut = atLeastOne(frame.rbow + 2 * ((radiusPixels(settings.bowWidth, m) * 4) / zoom));
  frame.bowSpan = atLeastOne(frame.rbowOut - frame.rbow);
  frame.flareInner = atLeastOne(frame.rsun);
  frame.rflare = atLeastOne((radiusPixels(settings.flareRadius, m) * 4) / zoom + frame.rsun);
  frame.flareSpan = atLeastOne(frame.rflare - frame.rsun);
  frame.rsunRim = atLeastOne(frame.rsun + 4);
  frame.edgeStart = atLeastOne((frame.rsunRim * 8) / 10);
  frame.spikes = settings.spikeCount;
  frame.flares = settings.flareCount;
  frame.wedgeWidth = (settings.flareWidth * 4096) / 100;
  frame.flareGain = (settings.flareBrightness * 256) / 100;
  frame.detailFactor = 100 - settings.spikeDetail;
  frame.streak = wrapMul(tables.streakScale, zoom);
  frame.previewZoom = zoom;
  frame.masterBrightness = settings.masterBrightness;
  frame.sunType = settings.sunType;
  frame.vortices = settings.vortices;
  frame.monopoles = settings.monopoles;
  frame.swirlCount = settings.sunSwirlCount;
  frame.cx = centreInRenderPixels(tables.xCenterPixel, settings.panX, zoom);
  frame.cy = centreInRenderPixels(tables.yCenterPixel, settings.panY, zoom);
  return frame;
}

// The factor 16 goes under the root to keep the quarters: (1, 1) gives the root of 32, so 5, where
// four times a truncated distance would give 4.
int32_t quarterDistance(int32_t u, int32_t v) {
  const int64_t squared = (static_cast<int64_t>(u) * u + static_cast<int64_t>(v) * v) * 16;
  return saturateTo<int32_t>(std::sqrt(static_cast<float>(squared)));
}

// t runs from -4096 to 4096 and has the sign of v. Negative u mirrors it about the half turn,
// which covers both quadrants on that side; the remaining negative v wraps up by a full turn. So
// (1, 1) gives 2048, (-1, 1) 6144, (-1, -1) 10240 and (1, -1) 14336. The centre itself returns 0
// early, as its divisor would be 0.
int32_t diamondAngle(int32_t u, int32_t v) {
  const int64_t U = 4 * static_cast<int64_t>(u);
  const int64_t V = 4 * static_cast<int64_t>(v);
  if (U == 0 && V == 0) return 0;
  const int32_t t = static_cast<int32_t>(quotient(V * 4096, std::llabs(U) + std::llabs(V)));
  if (U < 0) return 8192 - t;
  if (V < 0) return t + 16384;
  return t;
}

namespace {

// Past the limit neighbouring pixels share one offset, so u no longer falls by one per column;
// spikeRowSumsFor tests for this before it sums a whole row.
int32_t offsetTo(int32_t centre, int32_t at) {
  return static_cast<int32_t>(clampTo(static_cast<int64_t>(centre) - at, -kMaxPixelOffset, kMaxPixelOffset));
}

}  // namespace

PixelPosition pixelPosition(const RenderFrame& frame, int32_t row, int32_t column) {
  PixelPosition pixel;
  pixel.i = row;
  pixel.j = column;
  pixel.u = offsetTo(frame.cx, column);
  pixel.v = offsetTo(frame.cy, row);
  pixel.n = quarterDistance(pixel.u, pixel.v);
  pixel.g = diamondAngle(pixel.u, pixel.v);
  return pixel;
}

// The caller provides room for count entries. The ring test must match the one renderPixel makes
// before flareLight, or flares would be drawn with angle 0.
void pixelPositions(const RenderFrame& frame, int32_t row, int32_t firstColumn, int32_t count, PixelPosition* pixels) {
  const int32_t v = offsetTo(frame.cy, row);
  for (int32_t k = 0; k < count; ++k) {
    PixelPosition& pixel = pixels[k];
    pixel.i = row;
    pixel.j = firstColumn + k;
    pixel.u = offsetTo(frame.cx, pixel.j);
    pixel.v = v;
    pixel.n = quarterDistance(pixel.u, v);
    // Only the flares read the angle, and its division is a good part of a pixel's position.
    pixel.g = frame.flareInner <= pixel.n && pixel.n < frame.rflare ? diamondAngle(pixel.u, v) : 0;
  }
}

}  // namespace corvantix
