/*
 * Pins down the arithmetic the renderer builds on: saturating and wrapping integers, truncating
 * division, slider scales, curve lookup and pixel geometry. The tests share no variables and pass
 * fixed arguments, so they can run in any order. Many of the expected values sit on a limit or
 * just past it, because that is where a change of rounding, capping or integer width shows first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/PixelFrame.h"
#include "render/RenderHelpers.h"
#include "render/Saturate.h"

namespace corvantix {

TEST(Saturate, NanGivesZeroAndOutOfRangeGivesTheLimit) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(saturateTo<int32_t>(std::nan("")), 0);
  EXPECT_EQ(saturateTo<int32_t>(inf), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(saturateTo<int32_t>(-inf), std::numeric_limits<int32_t>::min());
  // 3e9 lies above 2147483647, and a plain cast of such a value is undefined in C++, so the limit
  // has to be chosen before converting.
  EXPECT_EQ(saturateTo<int32_t>(3e9), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(saturateTo<int32_t>(-3.7), -3);
  EXPECT_EQ(saturateTo<int16_t>(40000.0), 32767);
  EXPECT_EQ(saturateTo<int64_t>(1e300), std::numeric_limits<int64_t>::max());
  // The wrapping helpers keep the low 32 bits instead of stopping at a limit: 2^16 × 2^16 = 2^32
  // leaves 0.
  EXPECT_EQ(wrapMul(0x10000, 0x10000), 0);
  EXPECT_EQ(wrapAdd(std::numeric_limits<int32_t>::max(), 1), std::numeric_limits<int32_t>::min());
}

TEST(Saturate, QuotientTruncatesTowardZeroAtEveryWidth) {
  constexpr int64_t kMin32 = std::numeric_limits<int32_t>::min(), kMax32 = std::numeric_limits<int32_t>::max();
  struct Case {
    int64_t a, b, expected;
  };
  // The minimum over -1 is 2147483648, which no 32-bit division can hold, and the later rows have
  // operands that need 64 bits themselves.
  const Case cases[] = {{7, 2, 3},
                        {-7, 2, -3},
                        {7, -2, -3},
                        {-7, -2, 3},
                        {kMin32, -1, -kMin32},
                        {kMin32, 1, kMin32},
                        {kMax32 + 1, 2, 1 << 30},
                        {-(int64_t{1} << 40), 3, -366503875925},
                        {int64_t{1} << 40, int64_t{1} << 33, 128},
                        {5, kMax32 + 1, 0}};
  for (const Case& c : cases) EXPECT_EQ(quotient(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

// The radius follows the square of the slider, side × (slider² div 10) / 1000, so 50 gives 4000 ×
// 250 / 1000 = 1000. Results below one pixel, also those from an empty or negative side, become 1.
TEST(RadiusPixels, QuarterAtFiftyWholeSideAtHundredNeverBelowOne) {
  EXPECT_EQ(radiusPixels(100, 4000), 4000);
  EXPECT_EQ(radiusPixels(50, 4000), 1000);
  EXPECT_EQ(radiusPixels(-50, 4000), 1000);  // the square ignores the sign
  EXPECT_EQ(radiusPixels(38, 400), 57);      // 400 × (1444 div 10) / 1000 = 57.6
  EXPECT_EQ(radiusPixels(0, 4000), 1);
  EXPECT_EQ(radiusPixels(3, 4000), 1);  // 9 div 10 = 0
  EXPECT_EQ(radiusPixels(100, 0), 1);
  EXPECT_EQ(radiusPixels(100, -20), 1);
  EXPECT_EQ(radiusPixels(1000, 100000), 10000000);
  // The largest integer gives no more than 1000 does, so an extreme slider value cannot stretch
  // the radius without bound.
  EXPECT_EQ(radiusPixels(std::numeric_limits<int32_t>::max(), 100000), 10000000);
}

TEST(SizeFactor, ThousandthOfTheSmallerSideAtLeastOneMillionth) {
  EXPECT_FLOAT_EQ(sizeFactorFor(4000, 3000), 3.0f);
  // The floor keeps the factor above zero for an empty or negative side, which matters where it
  // divides, as in the noise step.
  EXPECT_FLOAT_EQ(sizeFactorFor(0, 3000), 1e-6f);
  EXPECT_FLOAT_EQ(sizeFactorFor(-5, 3000), 1e-6f);
}

TEST(PadAngle, AxesAndCentre) {
  struct Case {
    float x, y;
    int32_t degrees;
  };
  const Case cases[] = {
      {1, 0, 0},           {0, 1, 90},  {-1, 0, 180},
      {0, -1, 270},        {0, 0, 270}, {std::nanf(""), std::nanf(""), 270},  // an undefined pad counts as the centre
      {0.01f, 0.01f, 270},                                                    // below one pad step
  };
  for (const Case& c : cases) EXPECT_EQ(padAngle(c.x, c.y), c.degrees) << c.x << ", " << c.y;
  // With an infinite coordinate no particular angle is required, only one within 0 to 359.
  const int32_t anyAngle = padAngle(std::numeric_limits<float>::infinity(), -1e30f);
  EXPECT_TRUE(anyAngle >= 0 && anyAngle < 360);
}

TEST(RampLookup, InterpolatesIn128StepsAtCurveScaleTimes128) {
  int32_t curve[256];
  for (int i = 0; i < 256; ++i) curve[i] = i;
  EXPECT_EQ(rampLookup(curve, 0), 0);
  EXPECT_EQ(rampLookup(curve, -500), 0);
  EXPECT_EQ(rampLookup(curve, 129), 127 * 1 + 1 * 2);    // index (130 >> 7) = 1, fraction 1
  EXPECT_EQ(rampLookup(curve, 32768), 255 * 128);        // index 256 capped at 255
  EXPECT_EQ(rampLookup(curve, 65535), 0 * 1 + 1 * 127);  // the index keeps 9 bits
  // Adding 1 to the maximum carries out of the nine index bits, so the index is 0 and the fraction
  // 127, as for 65535.
  EXPECT_EQ(rampLookup(curve, std::numeric_limits<int32_t>::max()), 0 * 1 + 1 * 127);
  int32_t negative[256];
  for (int i = 0; i < 256; ++i) negative[i] = -i;
  // Position 1000 has index 7 and fraction 104, so the blend is -7 × 24 - 8 × 104 = -1000, and
  // negative results are raised to 0.
  EXPECT_EQ(rampLookup(negative, 1000), 0);
}

TEST(BodyNoiseStep, PowerOfTwoByDetailScaledByZoomAndSize) {
  EXPECT_FLOAT_EQ(bodyNoiseStep(0, 1, 1.0f), 2.0f);     // 2^(4 - 3)
  EXPECT_FLOAT_EQ(bodyNoiseStep(100, 1, 1.0f), 0.25f);  // 2^(4 - 6)
  // Zoom multiplies the step and size divides it: 2 × 2 / 4 = 1.
  EXPECT_FLOAT_EQ(bodyNoiseStep(0, 2, 4.0f), 1.0f);
  EXPECT_FLOAT_EQ(bodyNoiseStep(50, 1, 1.0f), 0.70f);  // trunc(100 × 2^(4 - 4.5)) = 70
  EXPECT_TRUE(std::isfinite(bodyNoiseStep(-1000, std::numeric_limits<int32_t>::max(), 1e-6f)));
}

TEST(StreakScale, PowerOfTwoByDetailTimesSize) {
  EXPECT_EQ(streakScale(0, 1.0f), 2048);  // 2^3 × 256
  EXPECT_EQ(streakScale(100, 1.0f), 64);  // 2^-2 × 256
  EXPECT_EQ(streakScale(0, 3.0f), 6144);
  EXPECT_EQ(streakScale(-1000, 100.0f), std::numeric_limits<int32_t>::max());
}

// Distances are in quarter pixels, the truncated root of (u² + v²) × 16, so (3, 4) gives the root
// of 400.
TEST(PixelGeometry, QuarterDistanceAndDiamondAngle) {
  EXPECT_EQ(quarterDistance(0, 0), 0);
  EXPECT_EQ(quarterDistance(3, 4), 20);
  // (u² + v²) × 16 passes 32 bits beyond 11585 pixels; the distance must stay true.
  EXPECT_EQ(quarterDistance(20000, 0), 80000);
  EXPECT_EQ(quarterDistance(-12000, 16000), 80000);
  EXPECT_EQ(quarterDistance(100000, 100000), 565685);

  struct Case {
    int32_t u, v, angle;
  };
  // A full turn is 16384 units, and within a quadrant the angle follows the share of v in |u| +
  // |v|: (3, 1) gives 4096 × 1 / 4 = 1024. It is not the true angle, which would be about 839.
  const Case cases[] = {{0, 0, 0},    {5, 0, 0},     {0, 5, 4096},    {-5, 0, 8192},  {0, -5, 12288},
                        {1, 1, 2048}, {-1, 1, 6144}, {-1, -1, 10240}, {1, -1, 14336}, {3, 1, 1024}};
  for (const Case& c : cases) EXPECT_EQ(diamondAngle(c.u, c.v), c.angle) << c.u << ", " << c.v;
}

}  // namespace corvantix
