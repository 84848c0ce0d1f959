#include "render/Flares.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "render/RenderHelpers.h"
#include "render/Saturate.h"

namespace {

int32_t sign(int32_t value) { return (value > 0) - (value < 0); }

int32_t cellHash(int32_t a, int32_t b) { return ((a >> 4) * 39 + (b >> 4) * 57) & 2047; }

// A coordinate on the noise lattice's scale. Each step of a streak scales its shared
// coordinate once for both of its samples.
int32_t streakScaled(int32_t value, int32_t scale) { return wrapMul(value & 0xFFFFF, scale); }

// Two lattice cells 16 units wide, sampled at points sheared in opposite senses.
inline int32_t scaledSample(const RenderTables& tables, int32_t sx0, int32_t sy0) {
  const int32_t cx = sx0 >> 7, cy = sy0 >> 7;
  const int32_t shearX = (sx0 >> 9) & 0xFFFFD, shearY = (sy0 >> 9) & 0xFFFFE;
  return (tables.noiseBytes[cellHash(cx - shearY, cy - shearX)] + tables.noiseBytes[cellHash(cx + shearY, cy + shearX)]) >> 1;
}

int32_t streakSample(const RenderTables& tables, int32_t x, int32_t y, int32_t scale) {
  return scaledSample(tables, streakScaled(x, scale), streakScaled(y, scale));
}

// The samples of one step: two rows (or columns) at one shared coordinate, weighted.
int64_t stepAcross(const RenderTables& tables, int32_t shared, int32_t other, int32_t wOther, int32_t main,
                   int32_t wMain, int32_t scale, bool sharedIsX) {
  const int32_t s = streakScaled(shared, scale), o = streakScaled(other, scale), m = streakScaled(main, scale);
  const int32_t atOther = sharedIsX ? scaledSample(tables, s, o) : scaledSample(tables, o, s);
  const int32_t atMain = sharedIsX ? scaledSample(tables, s, m) : scaledSample(tables, m, s);
  return int64_t{atOther} * wOther + int64_t{atMain} * wMain;
}

}  // namespace

int32_t streakNoise(const RenderTables& tables, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t scale) {
  const int32_t dx = x1 - x0, dy = y1 - y0;
  const int32_t ax = 2 * std::abs(dx), ay = 2 * std::abs(dy);
  const int32_t stepX = sign(dx), stepY = sign(dy);
  if (ax == 0 && ay == 0) return streakSample(tables, x0, y0, scale);
  // Each step weights the two rows (or columns) straddling the ideal line by its distance to them.
  int64_t sum, total;
  if (ay < ax) {
    int32_t err = ay - (ax >> 1);
    const int32_t down = y0 <= y1 ? 1 : 0;
    int32_t main = y0 + down;
    int32_t wOther = ay - err, wMain = err - ay + ax;
    auto other = [&] { return down ? main - 1 : main + 1; };
    sum = stepAcross(tables, x0, other(), wOther, main, wMain, scale, true);
    total = ax;
    for (int32_t x = x0; x != x1;) {
      if (err >= 0) {
        err -= ax;
        wMain -= ax;
        main += stepY;
        wOther += ax;
      }
      x += stepX;
      wOther -= ay;
      wMain += ay;
      err += ay;
      sum += stepAcross(tables, x, other(), wOther, main, wMain, scale, true);
      total += ax;
    }
  } else {
    int32_t err = ax - (ay >> 1);
    const int32_t right = x0 <= x1 ? 1 : 0;
    int32_t main = x0 + right;
    int32_t wOther = ax - err, wMain = err - ax + ay;
    auto other = [&] { return right ? main - 1 : main + 1; };
    sum = stepAcross(tables, y0, other(), wOther, main, wMain, scale, false);
    total = ay;
    for (int32_t y = y0; y != y1;) {
      if (err >= 0) {
        err -= ay;
        wMain -= ay;
        main += stepX;
        wOther += ay;
      }
      y += stepY;
      wOther -= ax;
      wMain += ax;
      err += ax;
      sum += stepAcross(tables, y, other(), wOther, main, wMain, scale, false);
      total += ay;
    }
  }
  return static_cast<int32_t>(sum / total);
}

namespace {

Light flareColour(const RenderTables& tables, int64_t intensity) {
  Light light;
  for (int c = 0; c < kChannels; ++c) light.channel[c] = rampLookup(tables.flareRamp[c], static_cast<int32_t>(intensity));
  return light;
}

}  // namespace

namespace {

bool insideWedge(int32_t start, int32_t width, int32_t g) {
  const int32_t end = start + width;
  return (start < g && g < end) || (start < g + 16384 && g + 16384 < end);
}

bool insideAnyWedge(const RenderTables& tables, const RenderFrame& frame, int32_t g) {
  for (int32_t k = 0; k < frame.flares; ++k)
    if (insideWedge(tables.flareWedges[k], frame.wedgeWidth, g)) return true;
  return false;
}

}  // namespace

Light flareLight(const RenderTables& tables, const RenderFrame& frame, const PixelPosition& pixel) {
  // Without a wedge that can match, or without gain, the intensity is 0 whatever the noise; the
  // streak noise is most of a flare's cost, so it is only drawn for pixels some wedge covers.
  if (frame.flares == 0 || frame.wedgeWidth < 2 || frame.flareGain <= 0) return flareColour(tables, 0);
  const int32_t g = pixel.g;
  if (!insideAnyWedge(tables, frame, g)) return flareColour(tables, 0);
  // The streak runs from the pixel 30 render pixels toward the centre.
  const int32_t x0 = -pixel.u, y0 = -pixel.v;
  const int32_t x1 = static_cast<int32_t>((int64_t{pixel.u} * 120) / pixel.n) + x0;
  const int32_t y1 = static_cast<int32_t>((int64_t{pixel.v} * 120) / pixel.n) + y0;
  const int64_t noise = streakNoise(tables, x0, y0, x1, y1, frame.streak);

  const int32_t width = frame.wedgeWidth;
  const int64_t half = width >> 1;
  const int64_t fade = int64_t{frame.rflare} - pixel.n;
  constexpr int64_t kLeastCounted = 41;
  const int64_t divisor = half * frame.flareSpan;
  const bool skipsSmall = divisor > 0 && divisor <= INT64_MAX / kLeastCounted;
  int64_t sum = 0;
  for (int32_t k = 0; k < frame.flares; ++k) {
    const int32_t start = tables.flareWedges[k];
    if (!insideWedge(start, width, g)) continue;
    int64_t d = g - start;
    if (d < 0) d += 16384;
    if (d > half) d = 2 * half - d;
    const int64_t numerator = ((d * d) / half) * fade * noise;
    // Only quotients above 40 count: a smaller numerator needs no division.
    if (skipsSmall && numerator < kLeastCounted * divisor) continue;
    const int64_t value = numerator / divisor;
    if (2 * value - 80 > 0) sum += 2 * value - 80;
  }
  int64_t intensity = (noise * sum) >> 8;
  if (intensity < 0) {
    intensity = 0;
  } else {
    intensity = clampTo((intensity * frame.flareGain) / 2, 0, 32768);
  }
  return flareColour(tables, intensity);
}
