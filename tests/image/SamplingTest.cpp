#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "BufferFixtures.h"
#include "image/Resample.h"
#include "image/Sampling.h"

namespace corvantix {

namespace {
void expectSameSample(const RgbaFloat& a, const RgbaFloat& b, const char* what, float x) {
  EXPECT_EQ(a.red, b.red) << what << " at " << x;
  EXPECT_EQ(a.green, b.green) << what << " at " << x;
  EXPECT_EQ(a.blue, b.blue) << what << " at " << x;
  EXPECT_EQ(a.alpha, b.alpha) << what << " at " << x;
}
}  // namespace

// Buffer b holds buffer a shifted right by 3, so sampling b at x + 3 sees the pixels a
// sees at x: across the tile boundary at 512 one of them reads tiles directly and the
// other through the clamping read.
TEST(SampleLevel, DirectTileReadAndClampedReadAgree) {
  for (PixelType type : {kPixelRGBA8, kPixelRGBA16, kPixelRGBAFloat}) {
    OwnedBuffer a(1100, 40, type), b(1100, 40, type);
    fillPattern(*a, 0, 1);
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 1100; ++x) {
        const uint8_t* from = clampedPixelAddress(*a, 0, x - 3, y);
        std::memcpy(pixelAddress(*b, 0, x, y), from, size_t(a->bytesPerPixel));
      }
    for (float x = 500.0f; x < 520.0f; x += 0.37f)
      for (float y : {10.2f, 20.9f})
        expectSameSample(sampleLevel(*a, 0, x, y), sampleLevel(*b, 0, x + 3.0f, y), "shifted", x);
  }
}

TEST(SampleLevel, UniformAreasComeBackExactly) {
  OwnedBuffer eight(30, 30, kPixelRGBA8), sixteen(30, 30, kPixelRGBA16);
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 30; ++x) {
      writeRaw8(*eight, 0, x, y, 100, 0, 255, 255);
      writeRaw16(*sixteen, 0, x, y, 30000, 0, 32768, 32768);
    }
  for (float x : {-7.0f, 0.0f, 3.3f, 28.9f, 45.0f}) {
    const RgbaFloat e = sampleLevel(*eight, 0, x, 1.7f);
    EXPECT_EQ(e.red, 100.0f);
    EXPECT_EQ(e.blue, 255.0f);
    const RgbaFloat s = sampleLevel(*sixteen, 0, x, 1.7f);
    EXPECT_EQ(s.red, 30000.0f);
    EXPECT_EQ(s.alpha, 32768.0f);
  }
}

TEST(SampleLevel, ImpulseIsWeighedByTheBaseTableAtItsPhase) {
  OwnedBuffer b(30, 30, kPixelRGBA8);
  fillLevel(*b, 0, RgbaFloat{0, 0, 0, 0});
  writeRaw8(*b, 0, 10, 10, 255, 0, 0, 0);
  // x = 10: a = 10.5, base column 10, phase 64 in both directions, weight 1737 each way.
  EXPECT_FLOAT_EQ(sampleLevel(*b, 0, 10.0f, 10.0f).red, 255.0f * 1737 * 1737 / 4194304.0f);
  // One column to the left of the impulse the weight is table 1 at phase 64: 238.
  EXPECT_FLOAT_EQ(sampleLevel(*b, 0, 9.0f, 10.0f).red, 255.0f * 238 * 1737 / 4194304.0f);
  // Negative lobes are not clamped away.
  EXPECT_LT(sampleLevel(*b, 0, 12.0f, 10.0f).red, 0.0f);
}

TEST(SampleBetweenLevels, BlendsTheTwoLevelsAndScalesToOne) {
  OwnedBuffer b(1000, 1000, kPixelRGBA8);
  fillLevel(*b, 2, RgbaFloat{100.0f / 255, 0, 0, 1});
  fillLevel(*b, 3, RgbaFloat{200.0f / 255, 0, 0, 1});
  const RgbaFloat v = sampleBetweenLevels(*b, 2, 0.25f, 0.3f, 0.6f);
  EXPECT_NEAR(v.red, 125.0f / 255, 1e-6f);
  EXPECT_NEAR(v.alpha, 1.0f, 1e-6f);
}

TEST(ResampleLevels, ReductionPicksTheNearestLevelsAndEnlargingUsesLevelZero) {
  const LevelBlend reduce = resampleLevels(1000, 128, 10);
  EXPECT_EQ(reduce.level, 2);
  EXPECT_NEAR(reduce.fraction, std::log2(1000.0 / 128.0) - 2.5, 1e-5);
  EXPECT_NEAR(reduce.fraction, 0.466f, 1e-3f);
  const LevelBlend enlarge = resampleLevels(128, 256, 8);
  EXPECT_EQ(enlarge.level, 0);
  EXPECT_EQ(enlarge.fraction, 0.0f);
}

// Levels are filled directly with constants so that the result shows which levels
// were sampled and how they were blended.
TEST(ResampleImageBuffer, ThousandIntoOneTwentyEightBlendsLevelsTwoAndThree) {
  OwnedBuffer source(1000, 1000, kPixelRGBA8), target(128, 128, kPixelRGBA8);
  for (int level = 0; level <= source->topLevel; ++level) fillLevel(*source, level, RgbaFloat{0, 0, 0, 0});
  fillLevel(*source, 2, RgbaFloat{100.0f / 255, 1, 0, 1});
  fillLevel(*source, 3, RgbaFloat{200.0f / 255, 1, 0, 1});
  ASSERT_EQ(resampleImageBuffer(*source, *target), kPiNoError);
  const double f = std::log2(1000.0 / 128.0) - 2.5;
  const int32_t expected = int32_t(100 + 100 * f);  // 146
  for (int32_t p : {0, 64, 127}) {
    const uint32_t word = readRaw8(*target, 0, p, 127 - p);
    EXPECT_NEAR(redOf(word), expected, 1) << p;
    EXPECT_EQ(greenOf(word), 255);
    EXPECT_EQ(alphaOf(word), 255);
  }
}

TEST(ResampleImageBuffer, EnlargingSamplesOnlyLevelZeroAndClampsToFullScale) {
  OwnedBuffer source(128, 128, kPixelRGBA16), target(256, 256, kPixelRGBA8);
  fillLevel(*source, 0, RgbaFloat{50.0f / 255, 1, 0, 1});
  fillLevel(*source, 1, RgbaFloat{1, 1, 1, 1});
  // A bright impulse whose negative lobes would undershoot below 0 next to it.
  writeRaw16(*source, 0, 64, 64, 32768, 32768, 32768, 32768);
  ASSERT_EQ(resampleImageBuffer(*source, *target), kPiNoError);
  EXPECT_NEAR(redOf(readRaw8(*target, 0, 10, 200)), 50, 1);
  EXPECT_EQ(blueOf(readRaw8(*target, 0, 10, 200)), 0);
  // Unclamped, the undershoot would wrap to values near 255 in the dark field.
  for (int32_t x = 110; x < 150; ++x)
    if (std::abs(x - 128) > 3) {
      EXPECT_LT(blueOf(readRaw8(*target, 0, x, 129)), 100) << x;
    }
}

}  // namespace corvantix
