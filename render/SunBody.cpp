#include "render/SunBody.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/NoiseGrid.h"
#include "render/RenderHelpers.h"
#include "render/Saturate.h"
#include "render/Swirls.h"

namespace corvantix {

namespace {

constexpr int32_t kWalkChunk = 256;

// One axis of a smear walk: its position, its stride and where its coordinates go.
struct WalkAxis {
  int64_t at, stride;
  uint32_t* out;
};

// Points first ... first + count - 1 of the walk. The main axis advances a stride every point,
// the minor one where the error term has reached 0; the error term grows by `gain` a point and
// falls by `loss` at each minor step.
void walkPoints(WalkAxis& main, WalkAxis& minor, int64_t& error, int64_t gain, int64_t loss, int32_t first,
                int32_t count) {
  for (int32_t i = first; i < first + count; ++i) {
    if (error >= 0) {
      minor.at += minor.stride;
      error -= loss;
    }
    main.at += main.stride;
    error += gain;
    main.out[i] = static_cast<uint32_t>(main.at);
    minor.out[i] = static_cast<uint32_t>(minor.at);
  }
}

}  // namespace

int32_t smearNoise(const RenderTables& tables, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  const int64_t stride = tables.smearStep;
  const int64_t dx = x1 - x0, dy = y1 - y0;
  const int64_t ax = 2 * std::llabs(dx), ay = 2 * std::llabs(dy);
  uint32_t xs[kWalkChunk], ys[kWalkChunk];
  xs[0] = static_cast<uint32_t>(x0);
  ys[0] = static_cast<uint32_t>(y0);
  WalkAxis x{x0, stride * signOf(dx), xs}, y{y0, stride * signOf(dy), ys};
  const bool alongX = ay < ax;
  WalkAxis& main = alongX ? x : y;
  WalkAxis& minor = alongX ? y : x;
  const int64_t gain = alongX ? ay : ax, loss = alongX ? ax : ay;
  // The error term advances one unit per step while the position advances a whole stride; the
  // walk steps until it passes or meets the end along the main axis.
  int64_t error = gain - (loss >> 1);
  int64_t steps = (std::llabs(alongX ? dx : dy) + stride - 1) / stride;
  const int64_t samples = steps + 1;
  int64_t sum = 0;
  for (int32_t filled = 1;; filled = 0) {
    const auto count = static_cast<int32_t>(std::min<int64_t>(steps, kWalkChunk - filled));
    walkPoints(main, minor, error, gain, loss, filled, count);
    sum += fractalNoiseSum(tables, xs, ys, filled + count);
    steps -= count;
    if (steps == 0) break;
  }
  return static_cast<int32_t>(quotient(sum, samples));
}

namespace {

int32_t swirledTexture(const RenderTables& tables, int32_t x, int32_t y, Displacement push) {
  return std::clamp(smearNoise(tables, x, y, int64_t{x} + push.dx, int64_t{y} + push.dy), 0, 255);
}

// Whether the swirls can push the texture at all. Without strength every centre adds a zero to
// a push that stays (0, 0), and a walk of no length samples the plain noise: for a large sun
// (radius beyond about 500 at 4000 x 3000) the strength truncates to 0, and the pushes of 100
// centres a pixel took most of the render.
bool swirlsPush(const RenderTables& tables, const RenderFrame& frame) {
  return wrapAdd(frame.vortices, frame.monopoles) != 0 && tables.swirlStrength != 0;
}

struct TexturePoint {
  int32_t x, y;
};

TexturePoint texturePoint(const RenderTables& tables, const PixelPosition& pixel) {
  const float lens = static_cast<float>(tables.lensTable[std::min(pixel.n / 4, tables.lensRadius)]);
  // A power of two, so a table in whole units scales exactly as by 1/1024 alone.
  const float unit = 1.0f / static_cast<float>(int64_t{1024} << tables.lensFractionBits);
  return {saturateTo<int32_t>(static_cast<float>(-int64_t{pixel.u} * 16) * lens * unit),
          saturateTo<int32_t>(static_cast<float>(-int64_t{pixel.v} * 16) * lens * unit)};
}

// The swirls' pushes of count points, eight or four at a time where the lanes hold them.
void swirlPushes(const RenderTables& tables, const RenderFrame& frame, const int32_t* x, const int32_t* y,
                 int32_t count, Displacement* pushes) {
  int32_t i = 0;
  if (swirlsFitFourAtATime(tables, frame)) {
    for (; i + 8 <= count; i += 8) {
      if (!swirlDisplacementsOfEight(tables, frame, x + i, y + i, pushes + i)) break;
    }
    for (; i + 4 <= count; i += 4) swirlDisplacementsOfFour(tables, frame, x + i, y + i, pushes + i);
  }
  for (; i < count; ++i) pushes[i] = swirlDisplacement(tables, frame, x[i], y[i]);
}

// A block's body is textured a quarter at a time: the grids of its quarters hold about 60 %
// more points than one grid of the block, and each a quarter as many, so that a task's memory
// stays within about a megabyte.
constexpr int32_t kTextureTile = kTaskTileSize / 2;
constexpr int32_t kTileTexturePixels = kTextureTile * kTextureTile;

struct BlockPoints {
  int32_t x[kTileTexturePixels], y[kTileTexturePixels], at[kTileTexturePixels], noise[kTileTexturePixels];
  Displacement push[kTileTexturePixels];
};

// The smeared textures of count points (at least one), through a grid of the noise where it pays.
void smearedTextures(const RenderTables& tables, BlockPoints& points, int32_t count, int32_t* textures) {
  const int32_t stride = tables.smearStep;
  WalkBounds all{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
  int64_t samples = 0;
  for (int32_t k = 0; k < count; ++k) {
    const int64_t x = points.x[k], y = points.y[k];
    const int64_t endX = x + points.push[k].dx, endY = y + points.push[k].dy;
    const WalkBounds walk = smearWalkBounds(stride, x, y, endX, endY);
    all = {std::min(all.left, walk.left), std::min(all.top, walk.top), std::max(all.right, walk.right),
           std::max(all.bottom, walk.bottom)};
    samples += smearWalkSamples(stride, x, y, endX, endY);
  }
  const int64_t width = all.right - all.left + 1, height = all.bottom - all.top + 1;
  // A grid pays where the walks sample more points than it holds; its largest size keeps a
  // task's memory within a few megabytes.
  const bool pays = width <= kMaxNoiseGridPoints && height <= kMaxNoiseGridPoints &&
                    width * height <= kMaxNoiseGridPoints && width * height <= samples;
  NoiseGrid grid{all.left, all.top, static_cast<int32_t>(width), static_cast<int32_t>(height), nullptr};
  if (pays) grid.values = static_cast<uint16_t*>(std::calloc(static_cast<size_t>(noiseGridEntries(grid)), 2));
  if (grid.values == nullptr) {
    for (int32_t k = 0; k < count; ++k)
      textures[points.at[k]] = swirledTexture(tables, points.x[k], points.y[k], points.push[k]);
    return;
  }
  fillNoiseGrid(tables, grid);
  smearNoisesOnGrid(tables, grid, points.x, points.y, points.push, count, points.noise);
  for (int32_t k = 0; k < count; ++k) textures[points.at[k]] = std::clamp(points.noise[k], 0, 255);
  std::free(grid.values);
}

// Whether some pixel of the block lies inside the rim: the one nearest the centre does.
bool blockReachesBody(const RenderFrame& frame, const Rect& block) {
  const int32_t row = std::clamp(frame.cy, block.top, block.bottom - 1);
  const int32_t column = std::clamp(frame.cx, block.left, block.right - 1);
  return pixelPosition(frame, row, column).n < frame.rsunRim;
}

}  // namespace

bool blockBodyTextures(const RenderTables& tables, const RenderFrame& frame, const Rect& block, int32_t* textures) {
  if (frame.sunType == kSunEclipse || frame.sunType == kSunFlat || !swirlsPush(tables, frame)) return false;
  if (block.bottom - block.top > kTaskTileSize || block.right - block.left > kTaskTileSize) return false;
  if (!blockReachesBody(frame, block)) return false;
  auto* points = static_cast<BlockPoints*>(std::malloc(sizeof(BlockPoints)));
  if (points == nullptr) return false;
  PixelPosition pixels[kTextureTile];
  for (int32_t top = block.top; top < block.bottom; top += kTextureTile) {
    for (int32_t left = block.left; left < block.right; left += kTextureTile) {
      const int32_t bottom = std::min(top + kTextureTile, block.bottom),
                    right = std::min(left + kTextureTile, block.right);
      int32_t count = 0;
      for (int32_t row = top; row < bottom; ++row) {
        pixelPositions(frame, row, left, right - left, pixels);
        for (int32_t column = left; column < right; ++column) {
          const PixelPosition& pixel = pixels[column - left];
          if (pixel.n >= frame.rsunRim) continue;
          const TexturePoint point = texturePoint(tables, pixel);
          points->x[count] = point.x;
          points->y[count] = point.y;
          points->at[count++] = (row - block.top) * kTaskTileSize + (column - block.left);
        }
      }
      if (count == 0) continue;
      swirlPushes(tables, frame, points->x, points->y, count, points->push);
      smearedTextures(tables, *points, count, textures);
    }
  }
  std::free(points);
  return true;
}

int32_t sunTexture(const RenderTables& tables, const RenderFrame& frame, int32_t x, int32_t y) {
  if (!swirlsPush(tables, frame)) return std::clamp(fractalNoise(tables, x, y), 0, 255);
  return swirledTexture(tables, x, y, swirlDisplacement(tables, frame, x, y));
}

void sunTextures(const RenderTables& tables, const RenderFrame& frame, const int32_t* x, const int32_t* y,
                 int32_t count, int32_t* textures) {
  if (!swirlsPush(tables, frame)) {
    // The signed and unsigned forms of a type may alias; the noise takes coordinates modulo 2^32.
    fractalNoises(tables, reinterpret_cast<const uint32_t*>(x), reinterpret_cast<const uint32_t*>(y), count, textures);
    for (int32_t i = 0; i < count; ++i) textures[i] = std::clamp(textures[i], 0, 255);
    return;
  }
  Displacement pushes[kBodyTextureRun];
  for (int32_t i = 0; i < count; i += kBodyTextureRun) {
    const int32_t run = std::min(kBodyTextureRun, count - i);
    swirlPushes(tables, frame, x + i, y + i, run, pushes);
    for (int32_t k = 0; k < run; ++k) textures[i + k] = swirledTexture(tables, x[i + k], y[i + k], pushes[k]);
  }
}

void bodyTextures(const RenderTables& tables, const RenderFrame& frame, const PixelPosition* pixels, int32_t count,
                  int32_t* textures) {
  if (frame.sunType == kSunEclipse || frame.sunType == kSunFlat) return;
  // Cleared only because GCC cannot see that sunTextures reads just the points written.
  int32_t x[kBodyTextureRun] = {}, y[kBodyTextureRun] = {};
  int32_t at[kBodyTextureRun], values[kBodyTextureRun];
  int32_t points = 0;
  for (int32_t i = 0; i < count && i < kBodyTextureRun; ++i) {
    if (pixels[i].n >= frame.rsunRim) continue;
    const TexturePoint point = texturePoint(tables, pixels[i]);
    x[points] = point.x;
    y[points] = point.y;
    at[points++] = i;
  }
  sunTextures(tables, frame, x, y, points, values);
  for (int32_t k = 0; k < points; ++k) textures[at[k]] = values[k];
}

Light bodyLight(const RenderTables& tables, const RenderFrame& frame, const PixelPosition& pixel, int32_t texture) {
  Light light{};
  if (frame.sunType == kSunEclipse) return light;
  if (frame.sunType == kSunFlat) {
    for (int c = 0; c < kChannels; ++c) {
      const int64_t top = tables.sunRamp[c][kCurveEntries - 1];
      light.channel[c] = top < 255 ? (top * 128) | (top >> 1) : 32768;
    }
    return light;
  }
  int64_t value = texture * 129;
  // The last fifth of the radius fades linearly to black.
  if (pixel.n > frame.edgeStart) value = quotient((frame.rsunRim - pixel.n) * value, frame.rsunRim - frame.edgeStart);
  for (int c = 0; c < kChannels; ++c) light.channel[c] = rampLookup(tables.sunRamp[c], static_cast<int32_t>(value));
  return light;
}

}  // namespace corvantix
