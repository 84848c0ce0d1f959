#include "render/CompositePixel.h"

#include <algorithm>

#include "render/BlendOver.h"
#include "render/Checkerboard.h"
#include "render/GlueModes.h"
#include "settings/SettingsRecord.h"

namespace corvantix {

namespace {

// The largest light a float image receives: maxv of the integer light.
constexpr float kHdrCeiling = 65535.0f;

float atLeastZero(float value) { return value >= 0 ? value : 0.0f; }

void capColours(RgbaFloat& pixel, float ceiling) {
  pixel.red = std::min(pixel.red, ceiling);
  pixel.green = std::min(pixel.green, ceiling);
  pixel.blue = std::min(pixel.blue, ceiling);
}

}  // namespace

RgbaFloat conditionLight(const CompositeSetup& setup, const RenderLight& cell) {
  RgbaFloat light{atLeastZero(cell.red), atLeastZero(cell.green), atLeastZero(cell.blue), cell.unit};
  if (!setup.hdr) light.alpha = static_cast<float>(light.alpha * 1.007);
  light.alpha = std::clamp(light.alpha, 0.0f, 1.0f);
  if (!setup.hdr) floatSpill(light);
  if (setup.grayscale) {
    const float grey = 0.3f * light.red + 0.59f * light.green + 0.11f * light.blue;
    light.red = light.green = light.blue = grey;
  }
  // Only a float image's light goes beyond 1; outside HDR its highlights end at white.
  if (!setup.hdr) capColours(light, 1.0f);
  return light;
}

namespace {

RgbaFloat mix(const RgbaFloat& base, const RgbaFloat& top, float m) {
  return {base.red + (top.red - base.red) * m, base.green + (top.green - base.green) * m,
          base.blue + (top.blue - base.blue) * m, base.alpha + (top.alpha - base.alpha) * m};
}

float unitRange(float value) { return std::clamp(atLeastZero(value), 0.0f, 1.0f); }

}  // namespace

void floatSpill(RgbaFloat& light) {
  // Most light stays within full scale: nothing spills.
  if (light.red <= 1 && light.green <= 1 && light.blue <= 1) return;
  float over = 0;
  int mask = 0;
  float* channels[3] = {&light.red, &light.green, &light.blue};
  for (int c = 0; c < 3; ++c) {
    if (*channels[c] > 1) {
      over += *channels[c] - 1;
      mask |= 1 << c;
    }
  }
  const float s = over * 60 * (1.0f / 256);
  const float h = s * 0.5f;
  float& r = light.red;
  float& g = light.green;
  float& b = light.blue;
  switch (mask) {
    case 1:
      b += h, g += h;
      if (g > 1) b += g - 1;
      if (b > 1) g += b - 1;
      break;
    case 2:
      b += h, r += h;
      if (r > 1) b += r - 1;
      if (b > 1) r += b - 1;
      break;
    case 4:
      g += h, r += h;
      if (r > 1) g += r - 1;
      if (g > 1) r += g - 1;
      break;
    case 3: b += s; break;
    case 5: g += s; break;
    case 6: r += s; break;
    default: break;
  }
}

RgbaFloat compositePixel(const CompositeSetup& setup, int32_t x, int32_t y, const ScratchCell& cell,
                         const RgbaFloat& source, float mask) {
  return blendConditioned(setup, x, y, conditionLight(setup, cell.renderLight), cell.rim.rimWeight, source, mask);
}

RgbaFloat blendConditioned(const CompositeSetup& setup, int32_t x, int32_t y, const RgbaFloat& light, int32_t rimWeight,
                           const RgbaFloat& source, float mask) {
  const bool preview = setup.renderMode == kRenderPreview;
  RgbaFloat out;
  if (setup.hdr) {
    out = light;
    capColours(out, kHdrCeiling);
    // The 8-bit view of a float output clamps it to 0 ... 1.
    if (preview) out = {unitRange(out.red), unitRange(out.green), unitRange(out.blue), unitRange(out.alpha)};
  } else {
    out = glueBlend(light, source, setup.glue, {rimWeight, setup.transparency});
    capColours(out, 1.0f);
  }
  if (preview) {
    RgbaFloat board = checkerboardPixel(x, y);
    blendOver(out, board);
    out = board;
  }
  if (mask < 1) out = mix(preview ? checkerboardPixel(x, y) : source, out, mask);
  if (setup.hdr && !preview) return out;
  return {unitRange(out.red), unitRange(out.green), unitRange(out.blue), unitRange(out.alpha)};
}

}  // namespace corvantix
