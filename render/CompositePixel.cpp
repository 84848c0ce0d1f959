/*
 * Turns rendered light cells into output pixels, as single pixels or as rows cut into short
 * stretches, both through the same stretch routine. Light is first conditioned: negatives and NaN
 * removed, alpha derived from the cell's unit, over-range colour spilled, grey applied. Outside
 * HDR a glue row function then joins it with the source, while HDR light skips glue and spill. A
 * preview is laid over the checkerboard, and the selection mask is mixed in last. Callers may pass
 * a null source only where compositeReadsSource returns false.
 */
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

// NaN fails the comparison and so becomes 0 as well. This has to happen before any capping, since
// std::min and std::clamp would let a NaN through.
float atLeastZero(float value) { return value >= 0 ? value : 0.0f; }

void capColours(RgbaFloat& pixel, float ceiling) {
  pixel.red = std::min(pixel.red, ceiling);
  pixel.green = std::min(pixel.green, ceiling);
  pixel.blue = std::min(pixel.blue, ceiling);
}

RgbaFloat mix(const RgbaFloat& base, const RgbaFloat& top, float m) {
  return {base.red + (top.red - base.red) * m, base.green + (top.green - base.green) * m,
          base.blue + (top.blue - base.blue) * m, base.alpha + (top.alpha - base.alpha) * m};
}

float unitRange(float value) { return std::clamp(atLeastZero(value), 0.0f, 1.0f); }

// floatSpill past its quick test: some colour is over full scale.
void spillOverFullScale(RgbaFloat& light) {
  float over = 0;
  int mask = 0;
  float* channels[3] = {&light.red, &light.green, &light.blue};
  for (int c = 0; c < 3; ++c) {
    if (*channels[c] > 1) {
      over += *channels[c] - 1;
      mask |= 1 << c;
    }
  }
  // About 23% of the summed excess spills. Red 2.0, green 0.5, blue 0 gives over 1, s 0.234 and h
  // 0.117, so green ends at 0.617 and blue at 0.117. Red itself stays at 2.0 until the caller caps
  // it.
  const float s = over * 60 * (1.0f / 256);
  const float h = s * 0.5f;
  float& r = light.red;
  float& g = light.green;
  float& b = light.blue;
  // One bit per channel over 1: red 1, green 2, blue 4. A single bright channel gives half to each
  // of the others, and what lifts one of those past 1 is added to the other. Two bright channels
  // give everything to the third.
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
    // With all three over (mask 7) no channel is left to receive the spill.
    default: break;
  }
}

// The light's alpha arrives as its unit; this is what conditioning makes of it.
float conditionedAlpha(const CompositeSetup& setup, float unit) {
  const float alpha = setup.hdr ? unit : static_cast<float>(unit * 1.007);
  return std::clamp(alpha, 0.0f, 1.0f);
}

// Alpha, over-range spill and grey; outside HDR the colours end within 0 ... 1, never NaN.
[[gnu::always_inline]] inline RgbaFloat conditionLight(const CompositeSetup& setup, const RenderLight& cell,
                                                       float alpha) {
  RgbaFloat light{atLeastZero(cell.red), atLeastZero(cell.green), atLeastZero(cell.blue), alpha};
  if (!setup.hdr && (light.red > 1 || light.green > 1 || light.blue > 1)) spillOverFullScale(light);
  // Grey is taken after the spill and before the cap, so excess light still counts towards its
  // brightness.
  if (setup.grayscale) {
    const float grey = 0.3f * light.red + 0.59f * light.green + 0.11f * light.blue;
    light.red = light.green = light.blue = grey;
  }
  // Only a float image's light goes beyond 1; outside HDR its highlights end at white.
  if (!setup.hdr) capColours(light, 1.0f);
  return light;
}

// Every cell of a render carries the same unit: its alpha is conditioned once.
struct AlphaOfUnit {
  float unit, alpha;
};

float alphaFor(const CompositeSetup& setup, float unit, AlphaOfUnit& last) {
  if (unit != last.unit) last = {unit, conditionedAlpha(setup, unit)};
  return last.alpha;
}

// One stretch of at most kStretch pixels of compositeRow.
constexpr int32_t kStretch = 128;

// Needs count from 1 to kStretch: cells[0] is read up front, and the local arrays hold no more
// than kStretch entries.
void compositeStretch(const CompositeSetup& setup, GlueRowFunction glue, int32_t x, int32_t y, int32_t count,
                      const ScratchCell* cells, const RgbaFloat* source, const float* mask, RgbaFloat* out) {
  AlphaOfUnit last{cells[0].renderLight.unit, conditionedAlpha(setup, cells[0].renderLight.unit)};
  const bool preview = setup.renderMode == kRenderPreview;
  if (setup.hdr) {
    for (int32_t i = 0; i < count; ++i) {
      const RenderLight& cell = cells[i].renderLight;
      out[i] = conditionLight(setup, cell, alphaFor(setup, cell.unit, last));
      capColours(out[i], kHdrCeiling);
      // The 8-bit view of a float output clamps it to 0 ... 1.
      if (preview)
        out[i] = {unitRange(out[i].red), unitRange(out[i].green), unitRange(out[i].blue), unitRange(out[i].alpha)};
    }
  } else {
    RgbaFloat light[kStretch];
    int32_t rimWeights[kStretch];
    for (int32_t i = 0; i < count; ++i) {
      const RenderLight& cell = cells[i].renderLight;
      light[i] = conditionLight(setup, cell, alphaFor(setup, cell.unit, last));
      rimWeights[i] = cells[i].rim.rimWeight;
    }
    glue({light, rimWeights, source, out, count, setup.transparency});
    for (int32_t i = 0; i < count; ++i) capColours(out[i], 1.0f);
  }
  if (preview) {
    for (int32_t i = 0; i < count; ++i) {
      RgbaFloat board = checkerboardPixel(x + i, y);
      blendOver(out[i], board);
      out[i] = board;
    }
  }
  // A mask of 1 keeps the pixel, 0 restores what lies behind it, and values between mix linearly.
  // In a preview that background is the checkerboard, so source is not touched here.
  if (mask) {
    for (int32_t i = 0; i < count; ++i)
      if (mask[i] < 1) out[i] = mix(preview ? checkerboardPixel(x + i, y) : source[i], out[i], mask[i]);
  }
  if (setup.hdr && !preview) return;
  for (int32_t i = 0; i < count; ++i)
    out[i] = {unitRange(out[i].red), unitRange(out[i].green), unitRange(out[i].blue), unitRange(out[i].alpha)};
}

}  // namespace

void floatSpill(RgbaFloat& light) {
  // Most light stays within full scale: nothing spills.
  if (light.red <= 1 && light.green <= 1 && light.blue <= 1) return;
  spillOverFullScale(light);
}

// Always uses the checked glue row, whatever integerSources says.
RgbaFloat compositePixel(const CompositeSetup& setup, int32_t x, int32_t y, const ScratchCell& cell,
                         const RgbaFloat& source, float mask) {
  RgbaFloat out;
  compositeStretch(setup, glueModeFor(setup.glue).rows.checked, x, y, 1, &cell, &source, &mask, &out);
  return out;
}

bool compositeReadsSource(const CompositeSetup& setup, const float* mask, int32_t count) {
  if (!setup.hdr && (glueModeFor(setup.glue).readsSource || setup.transparency)) return true;
  // A masked preview falls back to the checkerboard, not to the source.
  if (setup.renderMode == kRenderPreview || !mask) return false;
  for (int32_t i = 0; i < count; ++i)
    if (mask[i] < 1) return true;
  return false;
}

void compositeRow(const CompositeSetup& setup, int32_t x, int32_t y, int32_t count, const ScratchCell* cells,
                  const RgbaFloat* source, const float* mask, RgbaFloat* out) {
  const GlueRows& rows = glueModeFor(setup.glue).rows;
  const GlueRowFunction glue = setup.integerSources ? rows.conditionedOverIntegers : rows.conditioned;
  // A count of 300 runs as 128, 128 and 44. Passing x + done keeps the checkerboard continuous
  // across stretches.
  for (int32_t done = 0; done < count; done += kStretch) {
    const int32_t n = std::min(kStretch, count - done);
    compositeStretch(setup, glue, x + done, y, n, cells + done, source ? source + done : nullptr,
                     mask ? mask + done : nullptr, out + done);
  }
}

}  // namespace corvantix
