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

// A scaled coordinate as the lattice uses it: its cell and its shear, whose mask differs
// between the x and the y axis.
struct LatticeCoord {
  int32_t cell, shear;
};

LatticeCoord latticeX(int32_t scaled) { return {scaled >> 7, (scaled >> 9) & 0xFFFFD}; }
LatticeCoord latticeY(int32_t scaled) { return {scaled >> 7, (scaled >> 9) & 0xFFFFE}; }

// Two lattice cells 16 units wide, sampled at points sheared in opposite senses.
inline int32_t latticeSample(const RenderTables& tables, LatticeCoord x, LatticeCoord y) {
  return (tables.noiseBytes[cellHash(x.cell - y.shear, y.cell - x.shear)] +
          tables.noiseBytes[cellHash(x.cell + y.shear, y.cell + x.shear)]) >>
         1;
}

// A streak's walk along its major axis: each step weights the two rows (or columns) straddling
// the ideal line by its distance to them. Only the shared coordinate changes every step; the
// two straddled ones are scaled again only when the line moves on to the next.
template <bool kMajorIsX>
int64_t walkStreak(const RenderTables& tables, int32_t from, int32_t to, int32_t step, int32_t minorStart,
                   int32_t minorStep, int32_t major2, int32_t minor2, int32_t scale) {
  int32_t err = minor2 - (major2 >> 1);
  const int32_t forward = minorStep >= 0 ? 1 : 0;  // the line moves toward larger minor values
  int32_t main = minorStart + forward;
  int32_t wOther = minor2 - err, wMain = err - minor2 + major2;
  const auto minorCoord = [&](int32_t value) {
    const int32_t scaled = streakScaled(value, scale);
    return kMajorIsX ? latticeY(scaled) : latticeX(scaled);
  };
  LatticeCoord atMain = minorCoord(main), atOther = minorCoord(forward ? main - 1 : main + 1);
  const auto stepSum = [&](int32_t shared) {
    const int32_t scaled = streakScaled(shared, scale);
    const LatticeCoord s = kMajorIsX ? latticeX(scaled) : latticeY(scaled);
    const int32_t other = kMajorIsX ? latticeSample(tables, s, atOther) : latticeSample(tables, atOther, s);
    const int32_t onMain = kMajorIsX ? latticeSample(tables, s, atMain) : latticeSample(tables, atMain, s);
    return int64_t{other} * wOther + int64_t{onMain} * wMain;
  };
  int64_t sum = stepSum(from);
  for (int32_t v = from; v != to;) {
    if (err >= 0) {
      err -= major2;
      wMain -= major2;
      main += minorStep;
      wOther += major2;
      atMain = minorCoord(main);
      atOther = minorCoord(forward ? main - 1 : main + 1);
    }
    v += step;
    wOther -= minor2;
    wMain += minor2;
    err += minor2;
    sum += stepSum(v);
  }
  return sum;
}

}  // namespace

int32_t streakNoise(const RenderTables& tables, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t scale) {
  const int32_t dx = x1 - x0, dy = y1 - y0;
  const int32_t ax = 2 * std::abs(dx), ay = 2 * std::abs(dy);
  if (ax == 0 && ay == 0) return latticeSample(tables, latticeX(streakScaled(x0, scale)), latticeY(streakScaled(y0, scale)));
  // A step count of the major axis, in units of its doubled length.
  const int64_t total = (ay < ax ? int64_t{ax} : int64_t{ay}) * (int64_t{ay < ax ? std::abs(dx) : std::abs(dy)} + 1);
  const int64_t sum = ay < ax ? walkStreak<true>(tables, x0, x1, sign(dx), y0, sign(dy), ax, ay, scale)
                              : walkStreak<false>(tables, y0, y1, sign(dy), x0, sign(dx), ay, ax, scale);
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
