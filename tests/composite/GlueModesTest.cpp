#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include "render/GlueModes.h"
#include "render/Hsy.h"

namespace corvantix {

namespace {

constexpr float F = 32768.0f;

RgbaFloat grey(float value) { return {value, value, value, 1.0f}; }
RgbaFloat onScale(float r, float g, float b) { return {r / F, g / F, b / F, 1.0f}; }

RgbaFloat blend(int32_t glue, const RgbaFloat& sun, const RgbaFloat& source, int32_t rim = 4, bool alpha = false) {
  return glueBlend(sun, source, glue, {rim, alpha});
}

TEST(GlueModes, OneTableInSettingsOrderWithDistinctNames) {
  std::set<std::string_view> names;
  for (int i = 0; i < kGlueModeCount; ++i) {
    const GlueMode& mode = kGlueModes[i];
    EXPECT_EQ(mode.value, i + 1);
    names.insert(glueModeName(mode.value));
    EXPECT_EQ(&glueModeFor(mode.value), &mode);
  }
  EXPECT_EQ(names.size(), size_t(kGlueModeCount));
  EXPECT_EQ(glueModeName(14), "superlay");
  EXPECT_EQ(glueModeName(16), "color");
}

TEST(GlueModes, ValuesOutsideTheTableBlendAsNormal) {
  for (int32_t glue : {0, 20, -1, 1 << 30}) {
    EXPECT_EQ(&glueModeFor(glue), &kGlueModes[0]) << glue;
    EXPECT_EQ(glueModeName(glue), "normal") << glue;
  }
}

TEST(GlueModes, DifferenceEqualsExclusionEverywhere) {
  for (int s = 0; s <= 32768; s += 1024 + 7) {
    for (int b = 0; b <= 32768; b += 1024 + 13) {
      const RgbaFloat sun = onScale(float(s), float(32768 - s), float(s / 2));
      const RgbaFloat source = onScale(float(b), float(b / 3), float(32768 - b));
      const RgbaFloat difference = blend(4, sun, source), exclusion = blend(15, sun, source);
      EXPECT_EQ(std::memcmp(&difference, &exclusion, sizeof difference), 0) << s << " " << b;
    }
  }
}

TEST(GlueModes, NormalTruncatesTheSunToFifteenBitSteps) {
  const RgbaFloat sun{(12345 + 0.7f) / F, 0.5f + 0.4f / F, 1.0f, 1.0f};
  const RgbaFloat out = blend(1, sun, grey(0.3f));
  EXPECT_EQ(out.red, 12345 / F);
  EXPECT_EQ(out.green, 0.5f);
  EXPECT_EQ(out.blue, 1.0f);
  EXPECT_EQ(out.alpha, 1.0f);
}

TEST(GlueModes, CompositeWithoutTransparencyCoversInsideAndAddsOutside) {
  const RgbaFloat sun = onScale(1000, 20000, 5000), source = onScale(2000, 20000, 4000);
  const RgbaFloat inside = blend(11, sun, source, 0);
  EXPECT_EQ(inside.red, 1000 / F);
  EXPECT_EQ(inside.green, 20000 / F);
  EXPECT_EQ(inside.blue, 5000 / F);
  const RgbaFloat outside = blend(11, sun, source, 4);
  EXPECT_EQ(outside.red, 3000 / F);
  EXPECT_EQ(outside.green, 1.0f);  // 40000 capped at full
  EXPECT_EQ(outside.blue, 9000 / F);
  const RgbaFloat rim = blend(11, sun, source, 2);  // half the source: (2 b) >> 2
  EXPECT_EQ(rim.red, 2000 / F);
}

TEST(GlueModes, CompositeWithTransparencyLaysTheGlowLayerOverTheSource) {
  const RgbaFloat clear{0.7f, 0.7f, 0.7f, 0.0f};
  // Over an empty layer the glow is the layer itself: a black sun outside the disc is fully
  // transparent, inside it is opaque black; grey 0.25 outside has Y = 0.25, a = 0.5, A = 0.5,
  // so its colours are divided by A at alpha 0.5.
  EXPECT_EQ(blend(11, grey(0), clear, 4, true).alpha, 0.0f);
  const RgbaFloat inside = blend(11, grey(0), clear, 0, true);
  EXPECT_EQ(inside.alpha, 1.0f);
  EXPECT_EQ(inside.red, 0.0f);
  const RgbaFloat glow = blend(11, grey(0.25f), clear, 4, true);
  EXPECT_FLOAT_EQ(glow.alpha, 0.5f);
  EXPECT_EQ(glow.red, 16384 / F);
  // Over an opaque photo the photo stays where there is no glow and shows through a faint one.
  const RgbaFloat dark = blend(11, grey(0), grey(0.7f), 4, true);
  EXPECT_EQ(dark.red, 0.7f);
  EXPECT_EQ(dark.alpha, 1.0f);
  const RgbaFloat lit = blend(11, grey(0.25f), grey(0.7f), 4, true);
  EXPECT_FLOAT_EQ(lit.red, 0.7f + 0.5f * (0.5f - 0.7f));
  EXPECT_EQ(lit.alpha, 1.0f);
  // Inside the disc the sun covers the photo.
  EXPECT_EQ(blend(11, grey(0), grey(0.7f), 0, true).red, 0.0f);
  // Over a half-covered pixel coverage adds up: (1 - 0.5) x 0.5 + 0.5.
  EXPECT_FLOAT_EQ(blend(11, grey(0.25f), {0.7f, 0.7f, 0.7f, 0.5f}, 4, true).alpha, 0.75f);
}

TEST(GlueModes, LinearLightAtHalfAndFull) {
  for (float b : {0.0f, 1000.0f, 20000.0f, 32768.0f}) {
    EXPECT_EQ(blend(18, onScale(16384, 16384, 16384), onScale(b, b, b)).red, b / F) << b;
  }
  EXPECT_EQ(blend(18, grey(1.0f), grey(0.0f)).red, 1.0f);
}

TEST(GlueModes, ChannelFormulasAtKnownPoints) {
  const RgbaFloat sun = onScale(8192, 24576, 16384), source = onScale(16384, 8192, 32768);
  struct Case {
    int32_t glue;
    float red, green, blue;
  };
  // Each value worked out from the formula on the 15-bit scale.
  const Case cases[] = {
      {2, 12288, 12288, 32768},   // procedural +: k = 8192, 4096, 0 -> (s k + (H - k) b) >> 14
      {3, 12288, 30720, 32768},   // procedural -: s + (s b) >> 15, capped
      {5, 16384, 24576, 32768},   // lighten
      {6, 8192, 8192, 16384},     // darken
      {8, 0, 16384, 0},           // subtract
      {9, 4096, 6144, 16384},     // multiply
      {10, 20480, 26624, 32768},  // screen: s + ((F - s) b) >> 15
      {12, 8192, 20480, 32768},   // hard light: s < H: (b s) >> 14, else F - ((F - b)(F - s)) >> 14
      {13, 8192, 12288, 32768},   // overlay: decided by b
      {19, 16384, 16384, 32768},  // pin light: s < H: min(b, 2s), else max(b, 2s - F)
  };
  for (const Case& c : cases) {
    const RgbaFloat out = blend(c.glue, sun, source);
    EXPECT_EQ(out.red, c.red / F) << glueModeName(c.glue);
    EXPECT_EQ(out.green, c.green / F) << glueModeName(c.glue);
    EXPECT_EQ(out.blue, c.blue / F) << glueModeName(c.glue);
  }
}

TEST(GlueModes, SuperlayKeepsBlackAndWhiteAndBrightensMidtones) {
  EXPECT_EQ(blend(14, grey(0), grey(0)).red, 0.0f);
  EXPECT_EQ(blend(14, grey(1), grey(1)).red, 1.0f);
  // s = b = H: p = 8192, s2 = 18432, t = 14336 < H; m = 8192, u = 8192, v = 2048;
  // r = ((F - v) t) >> 14 = 26880.
  EXPECT_EQ(blend(14, grey(0.5f), grey(0.5f)).red, 26880 / F);
}

TEST(GlueModes, ColorOfAGreySunIsAGreyOfTheSourceLuminance) {
  // b = 6553, 19660, 13107: Y = ((b_r 77 + b_g 150 + b_b 28) >> 8) = 14924; a grey sun has
  // hue luminance 0.5, so the lightness is Y itself.
  const RgbaFloat out = blend(16, grey(0.5f), {0.2f, 0.6f, 0.4f, 1.0f});
  EXPECT_EQ(out.red, 14924 / F);
  EXPECT_EQ(out.green, 14924 / F);
  EXPECT_EQ(out.blue, 14924 / F);
}

TEST(GlueModes, LuminanceTakesTheSourceHueAndTheSunLuminance) {
  // A grey source has no hue: the result is a grey of the sun's luminance.
  const RgbaFloat out = blend(17, {0.2f, 0.6f, 0.4f, 1.0f}, grey(0.9f));
  EXPECT_EQ(out.red, 14924 / F);
  // Saturated source hue, sun luminance equal to that hue's own: the source colour returns.
  const RgbaFloat red = blend(17, grey(0.28f), {1.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_NEAR(red.red, 1.0f, 0.01f);
  EXPECT_EQ(red.green, 0.0f);
}

TEST(GlueModes, HugeOrUndefinedFloatSourcesStayDefined) {
  for (float b : {1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    for (int32_t glue = 1; glue <= kGlueModeCount; ++glue) {
      const RgbaFloat out = blend(glue, grey(0.5f), grey(b), 4, glue % 2 == 0);
      EXPECT_FALSE(out.red != out.red) << glue;
    }
  }
}

TEST(Hsy, RoundTripsColoursAndMapsHueLuminance) {
  for (const Rgb c : {Rgb{0.2f, 0.6f, 0.4f}, Rgb{0.9f, 0.1f, 0.3f}, Rgb{0.5f, 0.5f, 0.5f}, Rgb{0.1f, 0.2f, 0.8f}}) {
    const Rgb back = fromHsy(toHsy(c));
    EXPECT_NEAR(back.red, c.red, 1e-5f);
    EXPECT_NEAR(back.green, c.green, 1e-5f);
    EXPECT_NEAR(back.blue, c.blue, 1e-5f);
  }
  EXPECT_NEAR(hueLuminance(0.0f, 1.0f), 0.28f, 1e-6f);      // pure red
  EXPECT_NEAR(hueLuminance(1.0f / 3, 1.0f), 0.52f, 1e-6f);  // pure green
  EXPECT_NEAR(hueLuminance(2.0f / 3, 1.0f), 0.2f, 1e-6f);   // pure blue
  EXPECT_FLOAT_EQ(toHsy({1.0f, 0.0f, 0.0f}).luminance, 0.28f);
  EXPECT_EQ(fromHsy({0.3f, 0.7f, 1.5f}).red, 1.0f);  // Y >= 1 is white
  EXPECT_EQ(fromHsy({0.3f, 0.7f, -0.5f}).green, 0.0f);
}

}  // namespace

}  // namespace corvantix
