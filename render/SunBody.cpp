#include "render/SunBody.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/RenderHelpers.h"
#include "render/Saturate.h"

namespace {

int64_t sign(int64_t value) { return (value > 0) - (value < 0); }

struct Displacement {
  int32_t dx, dy;
};

// The summed push of the swirl centres within reach of (x, y).
Displacement swirlDisplacement(const RenderTables& tables, const RenderFrame& frame, int32_t x, int32_t y) {
  const int32_t reach = tables.swirlRadius == 0 ? 1 : tables.swirlRadius;
  const float strength = static_cast<float>(tables.swirlStrength) / (static_cast<float>(reach) * static_cast<float>(reach));
  const int32_t centres = std::min(frame.swirlCount, kSwirlCentres);
  Displacement push{0, 0};
  for (int32_t k = 0; k < centres; ++k) {
    const int64_t dx = static_cast<int64_t>(x) - tables.swirlCentres[k].x;
    const int64_t dy = static_cast<int64_t>(y) - tables.swirlCentres[k].y;
    if (std::llabs(dx) >= reach || std::llabs(dy) >= reach) continue;
    const int64_t d2 = dx * dx + dy * dy;
    // On the centre itself the distance is 0 (not 0 / 0) and the direction vanishes: no push.
    float inverse = d2 == 0 ? 1 : 1 / std::sqrt(static_cast<float>(d2));
    const int32_t dist = d2 == 0 ? 0 : saturateTo<int32_t>(inverse * static_cast<float>(d2));
    if (dist >= reach) continue;
    const float t = static_cast<float>((k % 2 == 0) ? int64_t{dist} - reach : int64_t{reach} - dist);
    if (dist < 1 && inverse > 1) inverse = 1;
    const float nx = static_cast<float>(saturateTo<int32_t>(static_cast<float>(dx * reach) * inverse));
    const float ny = static_cast<float>(saturateTo<int32_t>(static_cast<float>(dy * reach) * inverse));
    const bool radial = (k & 2) == 0 ? frame.monopoles != 0 : frame.vortices == 0;
    if (radial) {
      push.dx = saturateTo<int32_t>(nx * strength * t + static_cast<float>(push.dx));
      push.dy = saturateTo<int32_t>(ny * strength * t + static_cast<float>(push.dy));
    } else {
      push.dx = saturateTo<int32_t>(static_cast<float>(push.dx) - ny * strength * t);
      push.dy = saturateTo<int32_t>(nx * strength * t + static_cast<float>(push.dy));
    }
  }
  return push;
}

}  // namespace

int32_t valueNoise(const RenderTables& tables, uint32_t x, uint32_t y, int32_t salt) {
  const int32_t xs = static_cast<int32_t>(x & 0xFFFFF);
  const int32_t ys = static_cast<int32_t>(y & 0xFFFFF);
  const int32_t wx = tables.smoothWeights[xs & 511];
  const int32_t wy = tables.smoothWeights[ys & 511];
  const int32_t cell = (xs >> 9) * 29 + salt + (ys >> 9) * 37;
  const int32_t* p = tables.noiseBytes;
  const int32_t topLeft = p[cell & 2047], topRight = p[(cell + 29) & 2047];
  const int32_t bottomLeft = p[(cell + 37) & 2047], bottomRight = p[(cell + 66) & 2047];
  const int32_t top = (topLeft * (511 - wx) + topRight * wx) >> 5;
  const int32_t bottom = (bottomLeft * (511 - wx) + bottomRight * wx) >> 5;
  return ((top * (511 - wy) + bottom * wy) >> 7) - 8192;
}

int32_t fractalNoise(const RenderTables& tables, int64_t a64, int64_t b64) {
  const uint32_t a = static_cast<uint32_t>(a64), b = static_cast<uint32_t>(b64);
  int32_t h = (valueNoise(tables, 16 * (a + 4), 16 * (b + 4), 0) + 2 * valueNoise(tables, 4 * a + 4, 4 * b + 4, 1136) +
               valueNoise(tables, a + 1, b + 1, 403)) * 5 +
              7 * valueNoise(tables, 8 * a, 8 * b, 184);
  if (tables.extraOctaves == 1) {
    h += 3 * valueNoise(tables, 32 * (a + 3), 32 * (b + 3), 885);
  } else if (tables.extraOctaves == 2) {
    h += 3 * valueNoise(tables, 32 * (a + 3), 32 * (b + 3), 1456) + 2 * valueNoise(tables, 64 * (a + 2), 64 * (b + 2), 175);
  }
  // Folding the noise at its middle makes the ridges of the granulation.
  return std::abs((h >> 9) - 25);
}

int32_t smearNoise(const RenderTables& tables, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  const int64_t stride = tables.smearStep;
  const int64_t dx = x1 - x0, dy = y1 - y0;
  const int64_t ax = 2 * std::llabs(dx), ay = 2 * std::llabs(dy);
  const int64_t sx = stride * sign(dx), sy = stride * sign(dy);
  int64_t sum = fractalNoise(tables, x0, y0);
  int64_t samples = 1;
  int64_t x = x0, y = y0;
  // The error terms advance one unit per step while the position advances a whole stride.
  if (ay < ax) {
    int64_t e = ay - (ax >> 1);
    while (sx > 0 ? x < x1 : x > x1) {
      if (e >= 0) {
        y += sy;
        e -= ax;
      }
      x += sx;
      e += ay;
      sum += fractalNoise(tables, x, y);
      ++samples;
    }
  } else {
    int64_t e = ax - (ay >> 1);
    while (sy > 0 ? y < y1 : (sy < 0 && y > y1)) {
      if (e >= 0) {
        x += sx;
        e -= ay;
      }
      y += sy;
      e += ax;
      sum += fractalNoise(tables, x, y);
      ++samples;
    }
  }
  return static_cast<int32_t>(sum / samples);
}

int32_t sunTexture(const RenderTables& tables, const RenderFrame& frame, int32_t x, int32_t y) {
  int32_t r;
  if (wrapAdd(frame.vortices, frame.monopoles) == 0) {
    r = fractalNoise(tables, x, y);
  } else {
    const Displacement push = swirlDisplacement(tables, frame, x, y);
    r = smearNoise(tables, x, y, int64_t{x} + push.dx, int64_t{y} + push.dy);
  }
  return std::clamp(r, 0, 255);
}

Light bodyLight(const RenderTables& tables, const RenderFrame& frame, const PixelPosition& pixel) {
  Light light{};
  if (frame.sunType == kSunEclipse) return light;
  if (frame.sunType == kSunFlat) {
    for (int c = 0; c < kChannels; ++c) {
      const int64_t top = tables.sunRamp[c][kCurveEntries - 1];
      light.channel[c] = top < 255 ? (top * 128) | (top >> 1) : 32768;
    }
    return light;
  }
  const float lens = static_cast<float>(tables.lensTable[std::min(pixel.n / 4, tables.lensRadius)]);
  const int32_t tx = saturateTo<int32_t>(static_cast<float>(-int64_t{pixel.u} * 16) * lens * (1.0f / 1024));
  const int32_t ty = saturateTo<int32_t>(static_cast<float>(-int64_t{pixel.v} * 16) * lens * (1.0f / 1024));
  int64_t value = sunTexture(tables, frame, tx, ty) * 129;
  // The last fifth of the radius fades linearly to black.
  if (pixel.n > frame.edgeStart) value = ((frame.rsunRim - pixel.n) * value) / (frame.rsunRim - frame.edgeStart);
  for (int c = 0; c < kChannels; ++c) light.channel[c] = rampLookup(tables.sunRamp[c], static_cast<int32_t>(value));
  return light;
}
