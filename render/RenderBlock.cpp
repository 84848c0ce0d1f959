#include "render/RenderBlock.h"

#include "render/Flares.h"
#include "render/HaloBow.h"
#include "render/PixelFrame.h"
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

void limitToFullScale(Light& light, int64_t maxv) {
  for (int c = 0; c < kChannels; ++c) {
    if (light.channel[c] > maxv) light.channel[c] = maxv;
  }
}

struct PixelLight {
  Light light;
  int32_t rimWeight;
};

PixelLight renderPixel(const RenderTables& tables, const RenderFrame& frame, const PixelPosition& pixel) {
  const int32_t n = pixel.n;
  Light sum{};
  if (n >= frame.rsun && frame.spikes > 0) add(sum, spikeLight(tables, frame, pixel));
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
  if (tables.lightDivisor != 1) {
    divide(sum, tables.lightDivisor);
    divide(body, tables.lightDivisor);
  }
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
  for (int32_t row = block.top; row < block.bottom; ++row) {
    ScratchCell* cell = grid + (row - block.top + 1) * stride + 1;
    for (int32_t column = block.left; column < block.right; ++column, ++cell) {
      const PixelLight pixel = renderPixel(tables, frame, pixelPosition(frame, row, column));
      const int64_t* light = pixel.light.channel;
      cell->renderLight = {static_cast<float>(light[0]) / unit, static_cast<float>(light[1]) / unit,
                           static_cast<float>(light[2]) / unit, unit};
      cell->rim.rimWeight = pixel.rimWeight;
    }
  }
}
