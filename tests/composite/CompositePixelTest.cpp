/*
 * Checks how one cell of light and one source pixel become an output pixel, first for single
 * pixels and then for whole rows. The single-pixel tests build their input with cellOf and
 * setupFor and compare compositePixel with values worked out by hand. The row test then takes
 * compositePixel as the reference for compositeRow, so a change to the blending has to reach both
 * alike. It also holds compositeReadsSource to its answer by repeating rows with an unusable
 * source.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "render/CompositePixel.h"
#include "render/RenderTables.h"
#include "settings/SettingsDefaults.h"

namespace corvantix {

namespace {

// Full scale in 15-bit steps. As a power of two it divides without rounding, so n / F is exact for
// the whole numbers used here and EXPECT_EQ can be used.
constexpr float F = 32768.0f;

CompositeSetup setupFor(int32_t mode, int32_t glue, bool hdr = false) { return {mode, glue, hdr, false, false, false}; }

// A cell as renderBlock leaves it: light divided by unitScale, the unit in the fourth place.
ScratchCell cellOf(float red, float green, float blue, float unitScale, int32_t rim = 4) {
  // Callers give the light in the unit's own steps: 128 with unit 255 is stored as about 0.502.
  // For glue mode 11 a rim of 4 is outside the disc and 0 inside.
  return {{red / unitScale, green / unitScale, blue / unitScale, unitScale}, {rim}};
}

const RgbaFloat kSource{0.25f, 0.5f, 0.75f, 1.0f};

TEST(CompositePixel, FloatImagesReceiveTheLightAsFullScaleOneUpToAboutTwo) {
  // The renderer measures a float image's light in its own full scale, so a full curve is 1.0.
  SettingsRecord settings{};
  prepareSettings(settings);
  auto* tables = new RenderTables{};
  ASSERT_EQ(prepareRender(*tables, settings, RenderInput{64, 48, 64, 1, 32}), kResultOk);
  EXPECT_EQ(tables->unitScale, 32768.0f);
  EXPECT_EQ(tables->maxv, 65535);
  const float unit = tables->unitScale;
  releaseRenderTables(*tables);
  delete tables;

  const ScratchCell cell = cellOf(65535, 32768, 1000, unit);
  const RgbaFloat out = compositePixel(setupFor(kRenderFinal, 9, true), 3, 4, cell, kSource, 1.0f);
  EXPECT_EQ(out.red, 65535 / F);  // about 2.0: high dynamic range, no spill
  EXPECT_EQ(out.green, 1.0f);
  EXPECT_EQ(out.blue, 1000 / F);
  EXPECT_EQ(out.alpha, 1.0f);
}

TEST(CompositePixel, HdrOutputBypassesEveryGlueModeButNotTheMask) {
  const ScratchCell cell = cellOf(40000, 8000, 0, 32768);
  for (int32_t glue = 1; glue <= 19; ++glue) {
    const RgbaFloat out = compositePixel(setupFor(kRenderFinal, glue, true), 0, 0, cell, kSource, 1.0f);
    EXPECT_EQ(out.red, 40000 / F) << glue;
    EXPECT_EQ(out.green, 8000 / F) << glue;
    EXPECT_EQ(out.blue, 0.0f) << glue;
  }
  // A quarter mask goes a quarter of the way from source to light: red is 0.25 + (1.2207 - 0.25) x
  // 0.25 = 0.4927, and blue, which has no light, falls from 0.75 to 0.5625.
  const RgbaFloat quarter = compositePixel(setupFor(kRenderFinal, 9, true), 0, 0, cell, kSource, 0.25f);
  EXPECT_FLOAT_EQ(quarter.red, 0.25f + (40000 / F - 0.25f) * 0.25f);
  EXPECT_FLOAT_EQ(quarter.blue, 0.75f - 0.75f * 0.25f);
}

TEST(CompositePixel, FloatLightInAPreviewSpillsAndEndsAtWhite) {
  // Red 1.5: over = 0.5, s = 0.5 * 60 / 256, half of it to green and blue; red is then held at 1.
  const ScratchCell cell = cellOf(1.5f * F, 0, 0, 32768);
  const RgbaFloat out = compositePixel(setupFor(kRenderPreview, 1), 0, 0, cell, kSource, 1.0f);
  EXPECT_EQ(out.red, 1.0f);
  EXPECT_EQ(out.green, 1920 / F);
  EXPECT_EQ(out.blue, 1920 / F);
}

TEST(CompositePixel, FloatSpillCascades) {
  RgbaFloat twoOver{3.0f, 0.99f, 0.5f, 1.0f};  // over = 2, s = 0.46875, h = 0.234375
  floatSpill(twoOver);
  EXPECT_FLOAT_EQ(twoOver.green, 0.99f + 0.234375f);
  // Green passes full by 0.224375 after taking its share, and that excess moves on to blue: 0.5 +
  // 0.234375 + 0.224375 = 0.95875.
  EXPECT_FLOAT_EQ(twoOver.blue, 0.5f + 0.234375f + (0.99f + 0.234375f - 1));
  RgbaFloat redAndGreen{1.5f, 1.5f, 0.0f, 1.0f};
  floatSpill(redAndGreen);
  // Red and green are each 0.5 over, worth 0.1171875 apiece; blue is the one channel with room and
  // takes both.
  EXPECT_FLOAT_EQ(redAndGreen.blue, 60.0f / 256);
  // With no channel below full there is nowhere to spill. Red stays at 1.5 because floatSpill does
  // not cap; the hold at 1 in the preview test comes from compositePixel.
  RgbaFloat white{1.5f, 1.5f, 1.5f, 1.0f};
  floatSpill(white);
  EXPECT_EQ(white.red, 1.5f);
}

TEST(CompositePixel, EightBitLightIsNormalisedByItsUnit) {
  const ScratchCell cell = cellOf(255, 128, 0, 255);
  const RgbaFloat out = compositePixel(setupFor(kRenderFinal, 1), 0, 0, cell, kSource, 1.0f);
  EXPECT_EQ(out.red, 1.0f);
  EXPECT_EQ(out.green, float(int(128.0f / 255 * F)) / F);
  EXPECT_EQ(out.alpha, 1.0f);
}

TEST(CompositePixel, GrayscaleImagesGetTheLumaOfTheLight) {
  CompositeSetup setup = setupFor(kRenderFinal, 1);
  setup.grayscale = true;
  const RgbaFloat out = compositePixel(setup, 0, 0, cellOf(0.5f * F, 0.25f * F, 1.0f * F, 32768), kSource, 1.0f);
  // 0.15 + 0.1475 + 0.11 = 0.4075, or 13352.96 steps. The expected grey is 13352 / F, so rounding
  // to the nearest step would fail here.
  const float luma = 0.3f * 0.5f + 0.59f * 0.25f + 0.11f * 1.0f;
  EXPECT_EQ(out.red, float(int(luma * F)) / F);
  EXPECT_EQ(out.green, out.red);
  EXPECT_EQ(out.blue, out.red);
}

TEST(CompositePixel, MaskZeroLeavesTheSource) {
  // Rim 0 puts the cell inside the disc, where mode 11 would cover the source; a zero mask must
  // still win, and exactly.
  const ScratchCell cell = cellOf(30000, 30000, 30000, 32768, 0);
  for (int32_t glue : {1, 7, 11, 16}) {
    const RgbaFloat out = compositePixel(setupFor(kRenderFinal, glue), 5, 9, cell, kSource, 0.0f);
    EXPECT_EQ(out.red, kSource.red);
    EXPECT_EQ(out.green, kSource.green);
    EXPECT_EQ(out.blue, kSource.blue);
    EXPECT_EQ(out.alpha, kSource.alpha);
  }
  const RgbaFloat half = compositePixel(setupFor(kRenderFinal, 1), 5, 9, cell, kSource, 0.5f);
  EXPECT_FLOAT_EQ(half.red, 0.25f + (30000 / F - 0.25f) * 0.5f);
}

TEST(CompositePixel, PreviewShowsTheCheckerboardWhereMaskedOrTransparent) {
  const ScratchCell cell = cellOf(30000, 10000, 0, 32768);
  struct Square {
    int32_t x, y;
    float grey;
  };
  // Squares are 8 pixels wide and high, white where x / 8 + y / 8 is even in whole numbers: (3,
  // 12) gives 0 + 1 and is grey 0.8, (100, 4) gives 12 + 0 and is white.
  for (const Square square : {Square{0, 0, 1.0f}, Square{7, 7, 1.0f}, Square{8, 0, 0.8f}, Square{3, 12, 0.8f},
                              Square{8, 8, 1.0f}, Square{100, 4, 1.0f}, Square{104, 4, 0.8f}}) {
    // In a preview an unselected pixel shows the board although its source is opaque; a final
    // render returns the source instead.
    const RgbaFloat masked = compositePixel(setupFor(kRenderPreview, 1), square.x, square.y, cell, kSource, 0.0f);
    EXPECT_EQ(masked.red, square.grey) << square.x << "," << square.y;
    EXPECT_EQ(masked.blue, square.grey);
    EXPECT_EQ(masked.alpha, 1.0f);
  }
  // "composite" over an empty layer: a black sun outside the disc leaves it fully transparent.
  CompositeSetup transparent = setupFor(kRenderPreview, 11);
  transparent.transparency = true;
  const RgbaFloat empty{kSource.red, kSource.green, kSource.blue, 0.0f};
  const RgbaFloat clear = compositePixel(transparent, 8, 0, cellOf(0, 0, 0, 32768, 4), empty, 1.0f);
  EXPECT_EQ(clear.red, 0.8f);
  EXPECT_EQ(clear.alpha, 1.0f);
  // An opaque pixel hides the board.
  const RgbaFloat opaque = compositePixel(setupFor(kRenderPreview, 1), 8, 0, cell, kSource, 1.0f);
  EXPECT_EQ(opaque.red, 30000 / F);
}

TEST(CompositePixel, NonHdrOutputStaysWithinTheWritersRange) {
  const RgbaFloat wild{-3.0f, 7.0f, 0.5f, 2.0f};
  for (int32_t glue = 1; glue <= 19; ++glue) {
    // Light of 1 mixed half and half with red -3 would still give -1, so bounding the light alone
    // is not enough to keep the range.
    const RgbaFloat out = compositePixel(setupFor(kRenderFinal, glue), 0, 0, cellOf(-5, 50000, 100, 32768), wild, 0.5f);
    for (float channel : {out.red, out.green, out.blue, out.alpha}) {
      EXPECT_GE(channel, 0.0f) << glue;
      EXPECT_LE(channel, 1.0f) << glue;
    }
  }
}

// A row takes each mode, depth and selection decision once: every pixel must still come out as
// compositePixel makes it, across stretches longer than the row loops' buffers, and a row that
// compositeReadsSource says ignores the source must not depend on it.
TEST(CompositeRow, GivesEveryPixelWhatCompositePixelGives) {
  // Neither start is a multiple of 8, so the preview board changes colour inside the row, first at
  // i = 3, where x is 8.
  constexpr int32_t kColumns = 300, kLeft = 5, kTop = 9;
  uint32_t state = 12345;
  const auto next = [&state](float low, float high) {
    // Unsigned overflow wraps, and the fixed seed gives the same numbers on each run. The top 24
    // bits over 2^24 make a fraction below 1 that a float holds exactly.
    state = state * 1664525u + 1013904223u;
    return low + (high - low) * float(state >> 8) / float(1 << 24);
  };
  std::vector<ScratchCell> cells(kColumns);
  std::vector<RgbaFloat> source(kColumns), garbage(kColumns, RgbaFloat{NAN, NAN, NAN, NAN});
  std::vector<float> partial(kColumns), whole(kColumns, 1.0f);
  for (int32_t i = 0; i < kColumns; ++i) {
    const float unit = i % 3 == 0 ? 255.0f : 32768.0f;
    cells[size_t(i)] = cellOf(next(-0.1f, 1.6f) * unit, next(0, 1.2f) * unit, next(0, 1) * unit, unit, i % 5);
    partial[size_t(i)] = i % 4 == 0 ? next(0, 1) : 1.0f;
  }
  for (const bool integers : {true, false}) {
    for (int32_t i = 0; i < kColumns; ++i)
      source[size_t(i)] = integers ? RgbaFloat{next(0, 2), next(0, 1), next(0, 1), next(0, 1)}
                                   : RgbaFloat{next(-6, 6), next(0, 1), next(-1, 3), next(0, 2)};
    for (int32_t glue = 1; glue <= 19; ++glue) {
      for (const int32_t mode : {kRenderFinal, kRenderPreview, kRenderBuffer}) {
        for (int variant = 0; variant < 4; ++variant) {
          // Variant 0 is plain, 1 grayscale, 2 with transparency, 3 HDR. HDR is set for final
          // renders only; in the other modes variant 3 repeats variant 0.
          CompositeSetup setup = setupFor(mode, glue, variant == 3 && mode == kRenderFinal);
          setup.grayscale = variant == 1;
          setup.transparency = variant == 2;
          setup.integerSources = integers;
          // No mask means fully selected, the same as a mask of ones; partial mixes fractions with
          // ones, so the selection changes within a stretch.
          const float* masks[] = {nullptr, whole.data(), partial.data()};
          for (const float* mask : masks) {
            SCOPED_TRACE(testing::Message() << "glue " << glue << " mode " << mode << " variant " << variant
                                            << " integers " << integers << " mask " << (mask == partial.data()));
            std::vector<RgbaFloat> row(kColumns);
            compositeRow(setup, kLeft, kTop, kColumns, cells.data(), source.data(), mask, row.data());
            for (int32_t i = 0; i < kColumns; ++i) {
              const RgbaFloat one =
                  compositePixel(setup, kLeft + i, kTop, cells[size_t(i)], source[size_t(i)], mask ? mask[i] : 1.0f);
              const RgbaFloat& got = row[size_t(i)];
              // There is no tolerance, so the row loops must round exactly as compositePixel does.
              // A NaN on either side fails too, since NaN equals nothing.
              ASSERT_TRUE(one.red == got.red && one.green == got.green && one.blue == got.blue &&
                          one.alpha == got.alpha)
                  << "pixel " << i;
            }
            if (compositeReadsSource(setup, mask, kColumns)) continue;
            std::vector<RgbaFloat> blind(kColumns);
            compositeRow(setup, kLeft, kTop, kColumns, cells.data(), garbage.data(), mask, blind.data());
            ASSERT_EQ(std::memcmp(blind.data(), row.data(), sizeof(RgbaFloat) * kColumns), 0);
          }
        }
      }
    }
  }
}

}  // namespace

}  // namespace corvantix
