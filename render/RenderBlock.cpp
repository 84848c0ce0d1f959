#include "render/RenderBlock.h"

#include "render/Flares.h"
#include "render/HaloBow.h"
#include "render/PixelFrame.h"
#include "image/TaskLayout.h"
#include "render/RenderLimits.h"
#include "render/SaturationSpill.h"
#include "render/Spikes.h"
#include "render/SunBody.h"

namespace {

void add(Light& sum, const Light& light) {
  for (int c = 0; c < kChannels; ++c) sum.channel[c] += light.channel[c];
}

void scale(Light& light, int64_t numerator, int64_t denominator) {
  for (int c = 0; c < kChannels; ++c) light.channel[c] = (numerator * light.channel[c]) / denominator;
}

void divide(Light& light, int64_t divisor) {
  for (int c = 0; c < kChannels; ++c) light.channel[c] /= divisor;
}

// 8-bit images divide every pixel's light by 129: a divisor known to the compiler becomes a
// multiplication, with the same truncated quotients.
constexpr int64_t kEightBitDivisor = 129;

void divideLight(Light& sum, Light& body, int64_t divisor) {
  if (divisor == kEightBitDivisor) {
    divide(sum, kEightBitDivisor);
    divide(body, kEightBitDivisor);
  } else if (divisor != 1) {
    divide(sum, divisor);
    divide(body, divisor);
  }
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

// spikeRaySum: the row's sum for this pixel, or null to compute it here.
PixelLight renderPixel(const RenderTables& tables, const RenderFrame& frame, const PixelPosition& pixel,
                       const int64_t* spikeRaySum) {
  const int32_t n = pixel.n;
  Light sum{};
  if (n >= frame.rsun && frame.spikes > 0) {
    const int64_t rays = spikeRaySum ? *spikeRaySum : spikeSum(tables, frame, pixel.u, pixel.v);
    add(sum, spikeColour(tables, frame, n, rays));
  }
  if (frame.rsun <= n && n < frame.rhalo) add(sum, haloLight(tables, frame, n));
  if (frame.flareInner <= n && n < frame.rflare) add(sum, flareLight(tables, frame, pixel));
  if (frame.rbow <= n && n < frame.rbowOut) add(sum, bowLight(tables, frame, n));

  Light body{};
  int32_t rimWeight = 4;
  bool rim = false;
  if (n < frame.rsunRim) {
    body = bodyLight(tables, frame, pixel);
    if (n < frame.rsun) {
      add(sum, body);
      rimWeight = 0;
    } else {
      // The rim blends body and outer light in quarters of a pixel.
      rimWeight = n - frame.rsun;
      rim = true;
      scale(body, frame.masterBrightness, 25);
    }
  }
  scale(sum, frame.masterBrightness, 25);
  divideLight(sum, body, tables.lightDivisor);
  saturationSpill(sum, tables.maxv, true);
  limitToFullScale(sum, tables.maxv);
  if (!rim) return {sum, rimWeight};

  saturationSpill(body, tables.maxv, false);
  limitToFullScale(body, tables.maxv);
  Light blended;
  for (int c = 0; c < kChannels; ++c) {
    blended.channel[c] = (rimWeight * sum.channel[c] + (4 - rimWeight) * body.channel[c]) / 4;
  }
  return {blended, rimWeight};
}

// The row's spike sums at once, where u and v run unclamped along the whole row.
bool spikeRowSumsFor(const RenderTables& tables, const RenderFrame& frame, int32_t row, const Rect& block,
                     int64_t* sums) {
  const int32_t columns = block.right - block.left;
  if (frame.spikes <= 0 || columns > kTaskTileSize) return false;
  const int64_t v = int64_t{frame.cy} - row;
  const int64_t uFirst = int64_t{frame.cx} - block.left, uLast = int64_t{frame.cx} - (block.right - 1);
  const auto unclamped = [](int64_t offset) { return -kMaxPixelOffset <= offset && offset <= kMaxPixelOffset; };
  if (!unclamped(v) || !unclamped(uFirst) || !unclamped(uLast)) return false;
  spikeRowSums(tables, frame, v, uFirst, columns, sums);
  return true;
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
  const float unit = tables.unitScale;
  int64_t raySums[kTaskTileSize];
  for (int32_t row = block.top; row < block.bottom; ++row) {
    ScratchCell* cell = grid + (row - block.top + 1) * stride + 1;
    const bool rowSums = spikeRowSumsFor(tables, frame, row, block, raySums);
    for (int32_t column = block.left; column < block.right; ++column, ++cell) {
      const int64_t* raySum = rowSums ? raySums + (column - block.left) : nullptr;
      const PixelLight pixel = renderPixel(tables, frame, pixelPosition(frame, row, column), raySum);
      const int64_t* light = pixel.light.channel;
      cell->renderLight = {static_cast<float>(light[0]) / unit, static_cast<float>(light[1]) / unit,
                           static_cast<float>(light[2]) / unit, unit};
      cell->rim.rimWeight = pixel.rimWeight;
    }
  }
}
