#include "render/RenderBlock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "image/TaskLayout.h"
#include "render/Flares.h"
#include "render/HaloBow.h"
#include "render/PixelFrame.h"
#include "render/RenderLimits.h"
#include "render/SaturationSpill.h"
#include "render/Spikes.h"
#include "render/SunBody.h"

namespace corvantix {

namespace {

void add(Light& sum, const Light& light) {
  for (int c = 0; c < kChannels; ++c) sum.channel[c] += light.channel[c];
}

// masterBrightness × light / 25; 25, the default, leaves every channel as it is.
void applyMasterBrightness(Light& light, int64_t brightness) {
  if (brightness == 25) return;
  for (int c = 0; c < kChannels; ++c) light.channel[c] = (brightness * light.channel[c]) / 25;
}

void divide(Light& light, int64_t divisor) {
  for (int c = 0; c < kChannels; ++c) light.channel[c] /= divisor;
}

// 8-bit images divide every pixel's light by 129: a divisor known to the compiler becomes a
// multiplication, with the same truncated quotients (and a call would cost more than they do).
constexpr int64_t kEightBitDivisor = 129;

[[gnu::always_inline]] inline void divideLight(Light& light, int64_t divisor) {
  if (divisor == kEightBitDivisor) {
    divide(light, kEightBitDivisor);
  } else if (divisor != 1) {
    divide(light, divisor);
  }
}

// saturationSpill changes nothing where no channel is above maxv, as in most pixels.
void spillOver(Light& light, int64_t maxv, bool cascades) {
  if (light.channel[0] > maxv || light.channel[1] > maxv || light.channel[2] > maxv)
    saturationSpill(light, maxv, cascades);
}

void limitToFullScale(Light& light, int64_t maxv) {
  for (int c = 0; c < kChannels; ++c) {
    if (light.channel[c] > maxv) light.channel[c] = maxv;
  }
}

struct PixelLight {
  Light light;
  int32_t rimWeight;
};

// Halo and bow light depend on the quarter distance alone: a task forms them once for every
// distance its block spans (at most about 4 × 181 of them) instead of at every pixel.
constexpr int32_t kRadialEntries = 1024;

struct RadialLights {
  int32_t first = 0, count = 0;  // the distances held; none when count is 0
  // Halo and bow channels fit 32 bits: ramp values shifted right by 7, and bow colours × 387 / 2.
  int32_t halo[kRadialEntries][kChannels], bow[kRadialEntries][kChannels];
  SpikeWeights spike[kRadialEntries];
};

Light lightOf(const int32_t (&channels)[kChannels]) { return {{channels[0], channels[1], channels[2]}}; }

void hold(int32_t (&channels)[kChannels], const Light& light) {
  for (int c = 0; c < kChannels; ++c) channels[c] = static_cast<int32_t>(light.channel[c]);
}

// quarterDistance grows with |u| and |v|, so a block's distances run from its pixel nearest
// the centre to its farthest corner.
void startRadialLights(RadialLights& radial, const RenderTables& tables, const RenderFrame& frame, const Rect& block) {
  const int32_t nearest = pixelPosition(frame, std::clamp(frame.cy, block.top, block.bottom - 1),
                                        std::clamp(frame.cx, block.left, block.right - 1))
                              .n;
  int32_t farthest = nearest;
  for (const int32_t row : {block.top, block.bottom - 1}) {
    for (const int32_t column : {block.left, block.right - 1})
      farthest = std::max(farthest, pixelPosition(frame, row, column).n);
  }
  radial.count = 0;
  if (int64_t{farthest} - nearest >= kRadialEntries) return;
  radial.first = nearest;
  radial.count = farthest - nearest + 1;
  for (int32_t k = 0; k < radial.count; ++k) {
    const int32_t n = nearest + k;
    if (frame.rsun <= n && n < frame.rhalo) hold(radial.halo[k], haloLight(tables, frame, n));
    if (frame.rbow <= n && n < frame.rbowOut) hold(radial.bow[k], bowLight(tables, frame, n));
    if (n >= frame.rsun && frame.spikes > 0) radial.spike[k] = spikeColourWeights(tables, frame, n);
  }
}

bool holds(const RadialLights* radial, int32_t n) {
  return radial != nullptr && n >= radial->first && n - radial->first < radial->count;
}

Light haloAt(const RenderTables& tables, const RenderFrame& frame, const RadialLights* radial, int32_t n) {
  return holds(radial, n) ? lightOf(radial->halo[n - radial->first]) : haloLight(tables, frame, n);
}

Light spikeAt(const RenderTables& tables, const RenderFrame& frame, const RadialLights* radial, int32_t n,
              int64_t rays) {
  return holds(radial, n) ? spikeColour(radial->spike[n - radial->first], rays) : spikeColour(tables, frame, n, rays);
}

Light bowAt(const RenderTables& tables, const RenderFrame& frame, const RadialLights* radial, int32_t n) {
  return holds(radial, n) ? lightOf(radial->bow[n - radial->first]) : bowLight(tables, frame, n);
}

// What a task keeps beside its block: the body textures of the whole block and the lights of
// its distances.
struct TaskScratch {
  int32_t textures[kBlockTexturePixels];
  RadialLights radial;
};

// The parts of a pixel's light that renderRun prepares for the whole run.
struct RunParts {
  const int64_t* spikeRaySum;  // the row's sum for this pixel, or null to compute it here
  int32_t texture;             // the pixel's body texture from bodyTextures
  FlareTask& flares;
  const RadialLights* radial;  // or null: each pixel computes its halo and bow
};

PixelLight renderPixel(const RenderTables& tables, const RenderFrame& frame, const PixelPosition& pixel,
                       const RunParts& parts) {
  const int32_t n = pixel.n;
  Light sum{};
  if (n >= frame.rsun && frame.spikes > 0) {
    const int64_t rays = parts.spikeRaySum ? *parts.spikeRaySum : spikeSum(tables, frame, pixel.u, pixel.v);
    add(sum, spikeAt(tables, frame, parts.radial, n, rays));
  }
  if (frame.rsun <= n && n < frame.rhalo) add(sum, haloAt(tables, frame, parts.radial, n));
  if (frame.flareInner <= n && n < frame.rflare) add(sum, flareLight(tables, frame, pixel, &parts.flares));
  if (frame.rbow <= n && n < frame.rbowOut) add(sum, bowAt(tables, frame, parts.radial, n));

  Light body{};
  int32_t rimWeight = 4;
  bool rim = false;
  if (n < frame.rsunRim) {
    body = bodyLight(tables, frame, pixel, parts.texture);
    if (n < frame.rsun) {
      add(sum, body);
      rimWeight = 0;
    } else {
      // The rim blends body and outer light in quarters of a pixel.
      rimWeight = n - frame.rsun;
      rim = true;
      applyMasterBrightness(body, frame.masterBrightness);
    }
  }
  applyMasterBrightness(sum, frame.masterBrightness);
  divideLight(sum, tables.lightDivisor);
  // Only the rim reads the body on its own; elsewhere it is in the sum or black.
  if (rim) divideLight(body, tables.lightDivisor);
  spillOver(sum, tables.maxv, true);
  limitToFullScale(sum, tables.maxv);
  if (!rim) return {sum, rimWeight};

  spillOver(body, tables.maxv, false);
  limitToFullScale(body, tables.maxv);
  Light blended;
  for (int c = 0; c < kChannels; ++c) {
    blended.channel[c] = (rimWeight * sum.channel[c] + (4 - rimWeight) * body.channel[c]) / 4;
  }
  return {blended, rimWeight};
}

// Light in units of unitScale, each the very quotient a division gives: a power-of-two unit
// divides exactly by multiplying, and the 8-bit unit's quotients of 0 ... 255 come from a table.
struct LightUnit {
  float unit, reciprocal;
  bool exact;  // the reciprocal is exact
  bool byte;   // the unit is 255
};

constexpr int32_t kByteUnit = 255;
constexpr auto kByteQuotients = [] {
  std::array<float, kByteUnit + 1> quotients{};
  for (int32_t k = 0; k <= kByteUnit; ++k) quotients[size_t(k)] = static_cast<float>(k) / static_cast<float>(kByteUnit);
  return quotients;
}();

LightUnit lightUnit(float unit) {
  int exponent = 0;
  return {unit, 1.0f / unit, std::frexp(unit, &exponent) == 0.5f, unit == static_cast<float>(kByteUnit)};
}

float inUnits(int64_t light, const LightUnit& unit) {
  if (unit.exact) return static_cast<float>(light) * unit.reciprocal;
  if (unit.byte && light >= 0 && light <= kByteUnit) return kByteQuotients[size_t(light)];
  return static_cast<float>(light) / unit.unit;
}

// The run's pixels inside the disc, where no spike is drawn. quarterDistance grows with |u| along
// a row, so they are one stretch.
UnlitColumns insideTheDisc(const RenderFrame& frame, const PixelPosition* pixels, int32_t columns) {
  int32_t first = 0;
  while (first < columns && pixels[first].n >= frame.rsun) ++first;
  int32_t end = first;
  while (end < columns && pixels[end].n < frame.rsun) ++end;
  return {first, end};
}

// A run's spike sums at once, where u and v run unclamped along the whole run.
bool spikeRowSumsFor(const RenderTables& tables, const RenderFrame& frame, int32_t row, int32_t firstColumn,
                     const PixelPosition* pixels, int32_t columns, int64_t* sums) {
  if (frame.spikes <= 0) return false;
  const int64_t v = int64_t{frame.cy} - row;
  const int64_t uFirst = int64_t{frame.cx} - firstColumn, uLast = int64_t{frame.cx} - (firstColumn + columns - 1);
  const auto unclamped = [](int64_t offset) { return -kMaxPixelOffset <= offset && offset <= kMaxPixelOffset; };
  if (!unclamped(v) || !unclamped(uFirst) || !unclamped(uLast)) return false;
  spikeRowSums(tables, frame, v, uFirst, columns, insideTheDisc(frame, pixels, columns), sums);
  return true;
}

// Renders one run of at most kTaskTileSize pixels of a row: the row-wise parts (spike sums,
// flare streaks, body textures unless the block's are given) first, then each pixel.
void renderRun(const RenderTables& tables, const RenderFrame& frame, FlareTask& flares, const RadialLights* radial,
               int32_t row, int32_t firstColumn, int32_t columns, const int32_t* blockTextures, ScratchCell* cells) {
  PixelPosition pixels[kTaskTileSize];
  int32_t runTextures[kTaskTileSize];
  int64_t raySums[kTaskTileSize];
  pixelPositions(frame, row, firstColumn, columns, pixels);
  const int32_t* textures = blockTextures;
  if (textures == nullptr) {
    bodyTextures(tables, frame, pixels, columns, runTextures);
    textures = runTextures;
  }
  const bool rowSums = spikeRowSumsFor(tables, frame, row, firstColumn, pixels, columns, raySums);
  walkRunStreaks(tables, frame, pixels, columns, flares);
  const LightUnit unit = lightUnit(tables.unitScale);
  for (int32_t i = 0; i < columns; ++i) {
    const RunParts parts{rowSums ? raySums + i : nullptr, textures[i], flares, radial};
    const PixelLight pixel = renderPixel(tables, frame, pixels[i], parts);
    const int64_t* light = pixel.light.channel;
    cells[i].renderLight = {inUnits(light[0], unit), inUnits(light[1], unit), inUnits(light[2], unit), unit.unit};
    cells[i].rim.rimWeight = pixel.rimWeight;
  }
}

}  // namespace

void renderBlock(const RenderTables& tables, const SettingsRecord& rawSettings, const Rect& block, ScratchCell* grid) {
  const int32_t stride = block.right - block.left + 2;
  if (tables.lensTable == nullptr) {
    for (int32_t row = block.top; row < block.bottom; ++row) {
      for (int32_t column = block.left; column < block.right; ++column) {
        grid[(row - block.top + 1) * stride + (column - block.left + 1)] = {{0, 0, 0, tables.unitScale}, {4}};
      }
    }
    return;
  }
  const SettingsRecord settings = limitRenderSettings(rawSettings);
  const RenderFrame frame = makeRenderFrame(tables, settings);
  FlareTask flares;
  startFlareTask(flares, tables, frame, block);
  // Short of memory, each pixel computes these parts itself.
  auto* scratch = static_cast<TaskScratch*>(std::calloc(1, sizeof(TaskScratch)));
  const bool blockTextures = scratch != nullptr && blockBodyTextures(tables, frame, block, scratch->textures);
  if (scratch != nullptr) startRadialLights(scratch->radial, tables, frame, block);
  for (int32_t row = block.top; row < block.bottom; ++row) {
    ScratchCell* cells = grid + (row - block.top + 1) * stride + 1;
    for (int32_t column = block.left; column < block.right; column += kTaskTileSize) {
      const int32_t columns = std::min(kTaskTileSize, block.right - column);
      // A block of textures holds one run a row.
      const int32_t* rowTextures = blockTextures ? scratch->textures + (row - block.top) * kTaskTileSize : nullptr;
      renderRun(tables, frame, flares, scratch ? &scratch->radial : nullptr, row, column, columns, rowTextures,
                cells + (column - block.left));
    }
  }
  std::free(scratch);
}

}  // namespace corvantix
