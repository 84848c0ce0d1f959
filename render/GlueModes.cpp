#include "render/GlueModes.h"

#include <algorithm>
#include <iterator>

#include "render/BlendOver.h"
#include "render/Hsy.h"
#include "resources/ScriptingParameterTable.h"

namespace corvantix {

namespace {

// With F as 1.0, a product of two channels shifted right by 15 is back on the scale; shifted by 14
// it is also doubled.
constexpr int64_t F = kGlueFull;
constexpr int64_t H = kGlueHalf;

// One pixel's channels on the 15-bit scale. 64-bit, so that HDR sources cannot overflow a product.
struct GlueChannels {
  int64_t sun[3];
  int64_t source[3];
};

// Writes the three result channels; may change the light's alpha.
using GlueFunction = void (*)(const GlueChannels& in, const GlueContext& context, int64_t result[3], float& alpha);

using ChannelFormula = int64_t (*)(int64_t s, int64_t b);

template <ChannelFormula formula>
void eachChannel(const GlueChannels& in, const GlueContext&, int64_t result[3], float&) {
  for (int c = 0; c < 3; ++c) result[c] = formula(in.sun[c], in.source[c]);
}

int64_t normal(int64_t s, int64_t) { return s; }

// Mixes the source toward the sun by a weight that peaks at mid-grey sources.
int64_t proceduralPlus(int64_t s, int64_t b) {
  // k rises from 0 at black to 8192 at mid-grey and falls to 0 at full, so the sun's share is at
  // most half. White light over b = 16384 gives 16384 + 8192 = 24576.
  const int64_t k = b < H ? b / 2 : H - b / 2;
  return (s * k + (H - k) * b) >> 14;
}

int64_t proceduralMinus(int64_t s, int64_t b) { return std::min(s + ((s * b) >> 15), F); }
int64_t exclusion(int64_t s, int64_t b) { return ((F - b) * s + (F - s) * b) >> 15; }
int64_t lighten(int64_t s, int64_t b) { return std::max(s, b); }
int64_t darken(int64_t s, int64_t b) { return std::min(s, b); }
int64_t add(int64_t s, int64_t b) { return std::min(s + b, F); }
// The source is taken from the light, not the light from the source.
int64_t subtract(int64_t s, int64_t b) { return std::max(s - b, int64_t{0}); }
int64_t multiply(int64_t s, int64_t b) { return (s * b) >> 15; }
int64_t screen(int64_t s, int64_t b) { return s + (((F - s) * b) >> 15); }

int64_t hardLight(int64_t s, int64_t b) { return s < H ? (b * s) >> 14 : F - (((F - b) * (F - s)) >> 14); }
int64_t overlay(int64_t s, int64_t b) { return b < H ? (b * s) >> 14 : F - (((F - b) * (F - s)) >> 14); }

// Overlays t = 1 - (1 - sb)^2 with 1 - ((1 - s)(1 - b))^2.
int64_t superlay(int64_t s, int64_t b) {
  // s2 is 1 - t and v is 1 minus the second layer, so both halves of the overlay reuse them. With
  // s = b = 16384: p = 8192, s2 = 18432, t = 14336, v = 2048, and the dark half gives 26880.
  const int64_t p = (b * s) >> 15;
  const int64_t s2 = ((F - p) * (F - p)) >> 15;
  const int64_t t = F - s2;
  const int64_t m = ((F - s) * b) >> 15;
  const int64_t u = F - m - s;
  const int64_t v = (u * u) >> 15;
  return t < H ? ((F - v) * t) >> 14 : F - ((v * s2) >> 14);
}

int64_t linearLight(int64_t s, int64_t b) {
  const int64_t r = b + 2 * s - F;
  // For a source within 0 ... F, dark light can only push r below 0 and bright light only above F,
  // so each half needs one limit.
  return s > 16383 ? std::min(r, F) : std::max(r, int64_t{0});
}

int64_t pinLight(int64_t s, int64_t b) { return s < H ? std::min(b, 2 * s) : std::max(b, 2 * s - F); }

// A float colour on the 15-bit scale, truncated. Float sources and spilled light may hold any
// value; they are limited to four times full scale (a 16-bit source reaches twice), which keeps
// every product of the formulas, superlay's fourth powers included, within 64 bits. NaN is 0.
int64_t toScale(float value) {
  constexpr float kLimit = 4.0f;
  // NaN has to go first: it fails both limit comparisons below, and converting it to an integer is
  // undefined.
  if (value != value) return 0;
  if (value < -kLimit) value = -kLimit;
  if (value > kLimit) value = kLimit;
  return static_cast<int64_t>(value * 32768.0f);
}

// Inside the disc the sun covers the image; outside, its light is added to it. With
// transparency the glow becomes a layer whose opacity follows its brightness.
void composite(const GlueChannels& in, const GlueContext& context, int64_t result[3], float& alpha) {
  const int64_t w = context.rimWeight;
  if (!context.transparency) {
    // The weight counts quarters of the source: w = 2, a sun of 8192 and a source of 16384 give
    // 8192 + 8192 = 16384.
    for (int c = 0; c < 3; ++c) result[c] = std::min(in.sun[c] + ((w * in.source[c]) >> 2), F);
    return;
  }
  float f[3];
  for (int c = 0; c < 3; ++c) f[c] = static_cast<float>(in.sun[c]) / 32768;
  const float y = 0.3f * f[0] + 0.59f * f[1] + 0.11f * f[2];
  const float a = std::clamp(2 * y, 0.0f, 1.0f);
  // q is the opacity the disc alone gives, 1 at weight 0 and 0 at weight 4. Dividing by the total
  // opacity lets the layer give the light back over black: grey light 0.25 outside the disc gets
  // opacity 0.5 and colour 0.5.
  const float q = 1 - static_cast<float>(w) * 0.25f;
  const float opacity = static_cast<float>((1.0 - a) * q + a);
  if (opacity != 0)
    for (float& channel : f) channel /= opacity;
  alpha = std::max(opacity, q);
  // Saturated colours can exceed full after the division: pure blue at 1.0 outside the disc has
  // opacity 0.22 and reaches about 4.5.
  for (int c = 0; c < 3; ++c) result[c] = std::min(toScale(f[c]), F);
}

// The weights sum to 255, not 256, so white yields 32640 / 32768, just under 1.
float lumaOf(const int64_t channels[3]) {
  return static_cast<float>((channels[0] * 77 + channels[1] * 150 + channels[2] * 28) >> 8) / 32768;
}

Rgb normalised(const int64_t channels[3]) {
  return {static_cast<float>(channels[0]) / 32768, static_cast<float>(channels[1]) / 32768,
          static_cast<float>(channels[2]) / 32768};
}

// Hue and saturation of one layer with the luminance of the other.
void hueOfWithLumaOf(const int64_t hueLayer[3], const int64_t lumaLayer[3], int64_t result[3]) {
  const Hsy hue = toHsy(normalised(hueLayer));
  const Rgb rgb = fromHsy({hue.hue, hue.saturation, lumaOf(lumaLayer)});
  result[0] = toScale(rgb.red);
  result[1] = toScale(rgb.green);
  result[2] = toScale(rgb.blue);
}

void colour(const GlueChannels& in, const GlueContext&, int64_t result[3], float&) {
  hueOfWithLumaOf(in.sun, in.source, result);
}

void luminance(const GlueChannels& in, const GlueContext&, int64_t result[3], float&) {
  hueOfWithLumaOf(in.source, in.sun, result);
}

// A float source may hold any alpha; NaN counts as none.
float sourceAlpha(const RgbaFloat& source) { return source.alpha > 0 ? std::min(source.alpha, 1.0f) : 0.0f; }

// The glow layer laid over the picture, so the picture stays where the glow is faint. Over
// nothing the layer itself is the result, to the bit.
RgbaFloat glowOverSource(const RgbaFloat& glow, const RgbaFloat& source) {
  RgbaFloat bottom = source;
  bottom.alpha = sourceAlpha(source);
  if (bottom.alpha <= 0) return glow;
  blendOver(glow, bottom);
  return bottom;
}

// Unchecked, the conversion needs a finite value in range; within 0 ... 2 it gives exactly what
// toScale gives, whose limits lie at 4.
template <bool checked>
int64_t scaled(float value) {
  if constexpr (checked) return toScale(value);
  return static_cast<int64_t>(value * 32768.0f);
}

template <GlueFunction blend, bool lightChecked, bool sourceChecked>
void glueRowOf(const GlueRow& row) {
  constexpr bool readsColours = blend != eachChannel<normal>;
  for (int32_t i = 0; i < row.count; ++i) {
    const RgbaFloat& light = row.light[i];
    GlueChannels in{
        {scaled<lightChecked>(light.red), scaled<lightChecked>(light.green), scaled<lightChecked>(light.blue)},
        {0, 0, 0}};
    if constexpr (readsColours) {
      const RgbaFloat& source = row.source[i];
      in.source[0] = scaled<sourceChecked>(source.red);
      in.source[1] = scaled<sourceChecked>(source.green);
      in.source[2] = scaled<sourceChecked>(source.blue);
    }
    int64_t result[3];
    float alpha = light.alpha;
    blend(in, {row.rimWeights[i], row.transparency}, result, alpha);
    row.out[i] = {static_cast<float>(result[0]) / 32768, static_cast<float>(result[1]) / 32768,
                  static_cast<float>(result[2]) / 32768, alpha};
    if (!row.transparency) continue;
    if constexpr (blend == composite)
      row.out[i] = glowOverSource(row.out[i], row.source[i]);
    else
      row.out[i].alpha = sourceAlpha(row.source[i]);
  }
}

template <GlueFunction blend>
constexpr GlueMode glueMode(int32_t value) {
  return {value, GlueRows{glueRowOf<blend, true, true>, glueRowOf<blend, false, true>, glueRowOf<blend, false, false>},
          blend != eachChannel<normal>};
}

}  // namespace

// glueModeFor finds a mode by position, so the entry for value v must stand at index v - 1. Values
// 4 and 15 share one blend.
const GlueMode kGlueModes[kGlueModeCount] = {
    glueMode<eachChannel<normal>>(1),
    glueMode<eachChannel<proceduralPlus>>(2),
    glueMode<eachChannel<proceduralMinus>>(3),
    glueMode<eachChannel<exclusion>>(4),
    glueMode<eachChannel<lighten>>(5),
    glueMode<eachChannel<darken>>(6),
    glueMode<eachChannel<add>>(7),
    glueMode<eachChannel<subtract>>(8),
    glueMode<eachChannel<multiply>>(9),
    glueMode<eachChannel<screen>>(10),
    glueMode<composite>(11),
    glueMode<eachChannel<hardLight>>(12),
    glueMode<eachChannel<overlay>>(13),
    glueMode<eachChannel<superlay>>(14),
    glueMode<eachChannel<exclusion>>(15),
    glueMode<colour>(16),
    glueMode<luminance>(17),
    glueMode<eachChannel<linearLight>>(18),
    glueMode<eachChannel<pinLight>>(19),
};

// Catches a differing length only; glueModeName also relies on both tables having the same order.
static_assert(std::size(kGlueEnumerators) == kGlueModeCount);

const GlueMode& glueModeFor(int32_t glue) {
  if (glue >= 1 && glue <= kGlueModeCount) return kGlueModes[glue - 1];
  return kGlueModes[kGlueNormal - 1];
}

std::string_view glueModeName(int32_t glue) { return kGlueEnumerators[size_t(glueModeFor(glue).value - 1)].name; }

RgbaFloat glueBlend(const RgbaFloat& light, const RgbaFloat& source, int32_t glue, const GlueContext& context) {
  RgbaFloat out;
  glueModeFor(glue).rows.checked({&light, &context.rimWeight, &source, &out, 1, context.transparency});
  return out;
}

}  // namespace corvantix
