#include "render/GlueModes.h"

#include <algorithm>
#include <iterator>

#include "render/Hsy.h"
#include "resources/ScriptingParameterTable.h"

namespace corvantix {

namespace {

constexpr int64_t F = kGlueFull;
constexpr int64_t H = kGlueHalf;

using ChannelFormula = int64_t (*)(int64_t s, int64_t b);

template <ChannelFormula formula>
void eachChannel(const GlueChannels& in, const GlueContext&, int64_t result[3], float&) {
  for (int c = 0; c < 3; ++c) result[c] = formula(in.sun[c], in.source[c]);
}

int64_t normal(int64_t s, int64_t) { return s; }

// Mixes the source toward the sun by a weight that peaks at mid-grey sources.
int64_t proceduralPlus(int64_t s, int64_t b) {
  const int64_t k = b < H ? b / 2 : H - b / 2;
  return (s * k + (H - k) * b) >> 14;
}

int64_t proceduralMinus(int64_t s, int64_t b) { return std::min(s + ((s * b) >> 15), F); }
int64_t exclusion(int64_t s, int64_t b) { return ((F - b) * s + (F - s) * b) >> 15; }
int64_t lighten(int64_t s, int64_t b) { return std::max(s, b); }
int64_t darken(int64_t s, int64_t b) { return std::min(s, b); }
int64_t add(int64_t s, int64_t b) { return std::min(s + b, F); }
int64_t subtract(int64_t s, int64_t b) { return std::max(s - b, int64_t{0}); }
int64_t multiply(int64_t s, int64_t b) { return (s * b) >> 15; }
int64_t screen(int64_t s, int64_t b) { return s + (((F - s) * b) >> 15); }

int64_t hardLight(int64_t s, int64_t b) { return s < H ? (b * s) >> 14 : F - (((F - b) * (F - s)) >> 14); }
int64_t overlay(int64_t s, int64_t b) { return b < H ? (b * s) >> 14 : F - (((F - b) * (F - s)) >> 14); }

// Overlays t = 1 - (1 - sb)^2 with 1 - ((1 - s)(1 - b))^2.
int64_t superlay(int64_t s, int64_t b) {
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
  return s > 16383 ? std::min(r, F) : std::max(r, int64_t{0});
}

int64_t pinLight(int64_t s, int64_t b) { return s < H ? std::min(b, 2 * s) : std::max(b, 2 * s - F); }

// A float colour on the 15-bit scale, truncated. Float sources and spilled light may hold any
// value; they are limited to four times full scale (a 16-bit source reaches twice), which keeps
// every product of the formulas, superlay's fourth powers included, within 64 bits. NaN is 0.
int64_t toScale(float value) {
  constexpr float kLimit = 4.0f;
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
    for (int c = 0; c < 3; ++c) result[c] = std::min(in.sun[c] + ((w * in.source[c]) >> 2), F);
    return;
  }
  float f[3];
  for (int c = 0; c < 3; ++c) f[c] = static_cast<float>(in.sun[c]) / 32768;
  const float y = 0.3f * f[0] + 0.59f * f[1] + 0.11f * f[2];
  const float a = std::clamp(2 * y, 0.0f, 1.0f);
  const float q = 1 - static_cast<float>(w) * 0.25f;
  const float opacity = static_cast<float>((1.0 - a) * q + a);
  if (opacity != 0)
    for (float& channel : f) channel /= opacity;
  alpha = std::max(opacity, q);
  for (int c = 0; c < 3; ++c) result[c] = std::min(toScale(f[c]), F);
}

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

}  // namespace

const GlueMode kGlueModes[kGlueModeCount] = {
    {1, eachChannel<normal>},
    {2, eachChannel<proceduralPlus>},
    {3, eachChannel<proceduralMinus>},
    {4, eachChannel<exclusion>},
    {5, eachChannel<lighten>},
    {6, eachChannel<darken>},
    {7, eachChannel<add>},
    {8, eachChannel<subtract>},
    {9, eachChannel<multiply>},
    {10, eachChannel<screen>},
    {11, composite},
    {12, eachChannel<hardLight>},
    {13, eachChannel<overlay>},
    {14, eachChannel<superlay>},
    {15, eachChannel<exclusion>},
    {16, colour},
    {17, luminance},
    {18, eachChannel<linearLight>},
    {19, eachChannel<pinLight>},
};

static_assert(std::size(kGlueEnumerators) == kGlueModeCount);

const GlueMode& glueModeFor(int32_t glue) {
  if (glue >= 1 && glue <= kGlueModeCount) return kGlueModes[glue - 1];
  return kGlueModes[kGlueNormal - 1];
}

std::string_view glueModeName(int32_t glue) { return kGlueEnumerators[size_t(glueModeFor(glue).value - 1)].name; }

RgbaFloat glueBlend(const RgbaFloat& light, const RgbaFloat& source, int32_t glue, const GlueContext& context) {
  const GlueChannels in{{toScale(light.red), toScale(light.green), toScale(light.blue)},
                        {toScale(source.red), toScale(source.green), toScale(source.blue)}};
  int64_t result[3];
  float alpha = light.alpha;
  glueModeFor(glue).blend(in, context, result, alpha);
  return {static_cast<float>(result[0]) / 32768, static_cast<float>(result[1]) / 32768,
          static_cast<float>(result[2]) / 32768, alpha};
}

}  // namespace corvantix
