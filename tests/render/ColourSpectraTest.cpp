/*
 * Checks the colour data the renderer draws from: the chromaticity table, its conversion to RGB,
 * interpolated sampling of a spectrum, and the colour tables of spikes and bow. The first tests
 * call the table or function directly, and the smear test feeds a hand-made spectrum to the
 * assembly step. The others build complete tables from a settings record through preparedTables.
 * Expected integers repeat the truncating shifts and divisions step by step, because the
 * comparisons are exact.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "RenderFixture.h"
#include "render/Chromaticity.h"
#include "render/ColourSpectra.h"

namespace corvantix {

TEST(SpectralLocus, AnchorsAndShapeOfTheCie1931Table) {
  // Entries are 5 nm apart from 380 nm, so 500 nm is entry (500 - 380) / 5 = 24.
  const auto row = [](int nanometres) { return kSpectralLocus[(nanometres - 380) / 5]; };
  EXPECT_FLOAT_EQ(row(380).x, 0.1741f);
  EXPECT_FLOAT_EQ(row(380).y, 0.0050f);
  EXPECT_FLOAT_EQ(row(500).x, 0.0082f);
  EXPECT_FLOAT_EQ(row(500).y, 0.5384f);
  EXPECT_FLOAT_EQ(row(600).x, 0.6270f);
  EXPECT_FLOAT_EQ(row(600).y, 0.3725f);
  for (int nm = 700; nm <= 780; nm += 5) {
    EXPECT_FLOAT_EQ(row(nm).x, 0.7347f) << nm;
    EXPECT_FLOAT_EQ(row(nm).y, 0.2653f) << nm;
  }
  // The locus: x falls to its minimum at 505 nm and then rises to the red end; y peaks at 520 nm.
  for (int nm = 385; nm <= 700; nm += 5) {
    const Chromaticity previous = row(nm - 5), current = row(nm);
    // The third chromaticity coordinate is 1 - x - y and cannot be negative; the margin allows for
    // float rounding.
    EXPECT_LE(current.x + current.y, 1.00005f) << nm;
    if (nm <= 505) {
      // The small margin lets neighbouring entries be equal where the curve is nearly flat; the
      // rise after 505 nm must be strict.
      EXPECT_LT(current.x, previous.x + 0.00005f) << nm;
    } else {
      EXPECT_GT(current.x, previous.x) << nm;
    }
    if (nm > 420 && nm <= 520) {
      EXPECT_GT(current.y, previous.y) << nm;
    } else if (nm > 520) {
      EXPECT_LT(current.y, previous.y) << nm;
    }
  }
}

TEST(ChromaToRgb, SolvesThePrimaryMatrix) {
  struct Case {
    double x, y, z;
    Rgb rgb;
  };
  // Columns of the matrix give the unit vectors; their sum gives white.
  const Case cases[] = {
      {0.64, 0.33, 0.03, {1, 0, 0}}, {0.29, 0.60, 0.11, {0, 1, 0}},       {0.15, 0.06, 0.79, {0, 0, 1}},
      {1.08, 0.99, 0.93, {1, 1, 1}}, {0.0082, 0.5384, 0.4534, {0, 0, 0}},  // checked below: red is negative there
  };
  for (const Case& c : cases) {
    const Rgb rgb = chromaToRgb(c.x, c.y, c.z);
    // This colour lies outside the RGB triangle, so its negative red must come back as exactly 0.
    // The zeros in its row are placeholders and are not compared.
    if (c.x == 0.0082) {
      EXPECT_EQ(rgb.red, 0.0f);
      EXPECT_GT(rgb.green, 0.5f);
      continue;
    }
    EXPECT_NEAR(rgb.red, c.rgb.red, 1e-5) << c.x;
    EXPECT_NEAR(rgb.green, c.rgb.green, 1e-5) << c.x;
    EXPECT_NEAR(rgb.blue, c.rgb.blue, 1e-5) << c.x;
  }
}

TEST(SpectrumSample, InterpolatesBetweenFiveNanometreEntries) {
  Spectrum spectrum{};
  for (int k = 0; k < kSpectrumEntries; ++k) spectrum.channel[0][k] = 100 * (k + 1);
  const auto sample = [&](int32_t tenths) {
    // Starting from 7 shows that the sample is added to the sums instead of replacing them.
    int32_t sums[kChannels] = {7, 0, 0};
    spectrumSample(spectrum, tenths, sums);
    return sums[0] - 7;
  };
  EXPECT_EQ(sample(3800), 100);
  // Wavelengths are in tenths of a nanometre, so entries lie 50 apart. 3825 is halfway between 100
  // and 200 and gives 150; 3790 extends the same line to 80.
  EXPECT_EQ(sample(3825), (100 * 25 + 200 * 25) / 50);
  EXPECT_EQ(sample(3790), (100 * 60 + 200 * -10) / 50);  // short extrapolation below 380 nm
  EXPECT_EQ(sample(3749), 0);
  EXPECT_EQ(sample(7800), 8100);
  EXPECT_EQ(sample(7850), 0);
  EXPECT_EQ(sample(0), 0);
}

TEST(SpikeColour, NoDiffractionGivesThePlainSpikeColourEverywhere) {
  SettingsRecord settings = defaultSettings();
  settings.spikeDiffraction = 0;
  TablesPtr tables = preparedTables(settings, imageInput(64, 64));
  // Each step truncates: red is (255 × 191) >> 8 = 190, then 190 × 61 / 100 = 115.
  const int32_t expected[kChannels] = {((255 * 191) >> 8) * 61 / 100, ((255 * 153) >> 8) * 61 / 100,
                                       ((255 * 88) >> 8) * 61 / 100};
  for (int c = 0; c < kChannels; ++c) {
    for (int p = 0; p < kSpikeColourEntries; ++p) ASSERT_EQ(tables->spikeColour[c][p], expected[c]) << c << " " << p;
  }
}

TEST(SpikeColour, OrdersStartAtPosition19) {
  SettingsRecord settings = defaultSettings();
  settings.spikeDiffraction = 100;
  settings.spikeBrightness = 100;
  settings.spikeRed = settings.spikeGreen = settings.spikeBlue = 255 << 8;
  TablesPtr tables = preparedTables(settings, imageInput(64, 64));
  // Below 19 every order samples below 380 nm; at 19 order 1 reaches 380 nm, whose entry the
  // end fade has made black; the first visible colour follows at 20 (400 nm).
  for (int p = 0; p <= 19; ++p) {
    for (int c = 0; c < kChannels; ++c) EXPECT_EQ(tables->spikeColour[c][p], 0) << p;
  }
  EXPECT_GT(tables->spikeColour[0][20] + tables->spikeColour[2][20], 0);
  settings.spikeDiffraction = 50;
  tables = preparedTables(settings, imageInput(64, 64));
  // No order lights position 5, so only the plain colour's half remains: 50 × 255 / 100 = 127, and
  // (127 × 255) >> 8 = 126.
  EXPECT_EQ(tables->spikeColour[1][5], ((50 * 255 / 100) * 255) >> 8);
}

TEST(BowColour, SmearIsATriangleDraggedOutward) {
  SettingsRecord settings = defaultSettings();
  Spectrum spectrum{};
  // A single lit entry makes the smeared table show the filter's own shape.
  spectrum.channel[1][10] = 1000;
  RenderTables tables{};

  settings.bowSmear = 0;
  assembleBowColour(settings, spectrum, tables);
  for (int i = 0; i < kBowColourEntries; ++i) EXPECT_EQ(tables.bowColour[1][i], i == 10 ? 1000 : 0) << i;

  settings.bowSmear = 100;  // w = 108, half = 54: the triangle's weights sum to 54² = 2916
  assembleBowColour(settings, spectrum, tables);
  for (int i = 0; i < kBowColourEntries; ++i) {
    // The peak moves from entry 10 to 10 + 54 = 64, where 1000 × 54 / 2916 truncates to 18.
    EXPECT_EQ(tables.bowColour[1][i], 1000 * std::max(0, 54 - std::abs(i - 64)) / 2916) << i;
    EXPECT_EQ(tables.bowColour[0][i], 0);
  }
}

TEST(BowColour, FilteredSpectrumFlipAndBrightness) {
  SettingsRecord settings = defaultSettings();
  settings.bowSmear = 0;
  settings.flipBow = 0;
  TablesPtr plain = preparedTables(settings, imageInput(64, 64));
  settings.flipBow = 1;
  TablesPtr flipped = preparedTables(settings, imageInput(64, 64));
  for (int c = 0; c < kChannels; ++c) {
    EXPECT_EQ(plain->bowColour[c][0], 0);  // the box filter's first entry sums nothing
    // Without some light here, the mirror comparison below would also pass on two black tables.
    EXPECT_GT(*std::max_element(plain->bowColour[c], plain->bowColour[c] + 93), 0);
    for (int i = 93; i < kBowColourEntries; ++i) EXPECT_EQ(plain->bowColour[c][i], 0);
    // The flip mirrors only the 93 entries in use, so entry 0 swaps with entry 92 and the dark
    // tail stays put.
    for (int i = 0; i < 93; ++i) EXPECT_EQ(flipped->bowColour[c][i], plain->bowColour[c][92 - i]);
  }
  // Unflipped, blue lies inside and red outside.
  const auto peak = [](const int16_t* values) { return std::max_element(values, values + 93) - values; };
  EXPECT_LT(peak(plain->bowColour[2]), peak(plain->bowColour[0]));

  settings.bowBrightness = 0;
  settings.bowSmear = 94;
  TablesPtr black = preparedTables(settings, imageInput(64, 64));
  for (int c = 0; c < kChannels; ++c) {
    for (int i = 0; i < kBowColourEntries; ++i) EXPECT_EQ(black->bowColour[c][i], 0);
  }
}

}  // namespace corvantix
