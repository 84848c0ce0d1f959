/*
 * Checks what prepareRender derives from a settings record and an image size: noise bytes, colour
 * curves, flare wedges, spike axes, the lens table and the sun's centre. Most tests take
 * defaultSettings, change the fields in question, build tables through preparedTables and compare
 * entries with numbers worked out by hand or by a second computation written here. The seed feeds
 * the noise bytes and these in turn feed the flare wedges, so a change in the shuffle table or the
 * swap walk shows up in several tests at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <utility>

#include "RenderFixture.h"
#include "render/RenderLimits.h"
#include "render/ShuffleTable.h"

namespace corvantix {

// The range lets an entry serve directly as an index into 2048 noise bytes, as the swap walk below
// uses it.
TEST(ShuffleTable, ValuesInRangeWithExactly1345Distinct) {
  std::set<int> distinct;
  for (int k = 0; k < kShuffleTableSize; ++k) {
    ASSERT_GE(kShuffleTable[k], 0);
    ASSERT_LE(kShuffleTable[k], 2047);
    distinct.insert(kShuffleTable[k]);
  }
  // Far fewer values than entries, so the table is no permutation: several steps of the swap walk
  // share a partner.
  EXPECT_EQ(distinct.size(), 1345u);
}

namespace {

// The noise bytes as the seeded swap walk defines them, written out independently.
std::vector<int32_t> expectedNoiseBytes(int32_t seed) {
  std::vector<int32_t> p(2048);
  for (int k = 0; k < 2048; ++k) p[k] = kShuffleTable[k] % 256;
  for (int64_t j = 0; j < 2048; ++j) {
    // The sum is taken in 64 bits so that the largest seed plus j cannot overflow. The second
    // remainder is needed because % keeps the sign: seed -1 at j = 0 gives -1, then 2047.
    const int64_t partner = kShuffleTable[((int64_t{seed} + j) % 2048 + 2048) % 2048];
    // What comes in from the partner is overwritten on the next line, so the lasting effect is
    // that the partner takes the old p[j]. The swap must come first, or the partner would receive
    // the reset byte instead.
    std::swap(p[j], p[partner]);
    p[j] = kShuffleTable[j] % 256;
  }
  return p;
}

}  // namespace

TEST(PrepareRender, IdenticalSettingsGiveIdenticalTables) {
  const SettingsRecord settings = defaultSettings();
  const RenderInput input = imageInput(640, 480);
  TablesPtr first = preparedTables(settings, input);
  TablesPtr second = preparedTables(settings, input);
  ASSERT_EQ(first->lensRadius, second->lensRadius);
  // The lens runs from entry 0 to lensRadius inclusive, hence the + 1.
  EXPECT_EQ(0, std::memcmp(first->lensTable, second->lensTable, sizeof(int32_t) * (first->lensRadius + 1)));
  RenderTables a = *first, b = *second;
  // Addresses say nothing about contents, and the lens entries are already compared. Only the
  // copies lose their pointers; first and second keep theirs.
  a.lensTable = b.lensTable = nullptr;
  EXPECT_EQ(0, std::memcmp(&a, &b, sizeof(RenderTables)));
}

TEST(PrepareRender, NoiseBytesFollowTheSeededSwapWalk) {
  // Only the seed modulo 2048 matters to the walk: -1, 2047 and the largest seed all start at
  // entry 2047, while 0 and the smallest start at entry 0.
  for (int32_t seed :
       {203, 204, 0, -1, 2047, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
    SettingsRecord settings = defaultSettings();
    settings.randomSeed = seed;
    TablesPtr tables = preparedTables(settings, imageInput(64, 64));
    const std::vector<int32_t> expected = expectedNoiseBytes(seed);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), tables->noiseBytes)) << "seed " << seed;
  }
  SettingsRecord settings = defaultSettings();
  TablesPtr base = preparedTables(settings, imageInput(64, 64));
  // Even the neighbouring seed must change the noise, and through it the wedges, which take their
  // spread from noise bytes.
  settings.randomSeed += 1;
  TablesPtr next = preparedTables(settings, imageInput(64, 64));
  EXPECT_NE(0, std::memcmp(base->noiseBytes, next->noiseBytes, sizeof(base->noiseBytes)));
  EXPECT_NE(0, std::memcmp(base->flareWedges, next->flareWedges, sizeof(base->flareWedges)));
}

TEST(PrepareRender, NeutralHaloBrightnessAndSpikeGammaGiveStraightCurves) {
  SettingsRecord settings = defaultSettings();
  settings.haloBrightness = 50;
  settings.spikeGamma = 25;
  TablesPtr tables = preparedTables(settings, imageInput(64, 64));
  const int32_t hr = settings.haloRed >> 8;
  for (int32_t i = 0; i < 256; ++i) {
    // Exponent 1: the position factor is i / 256 itself, exact in float here.
    EXPECT_EQ(tables->haloRamp[0][i], (((hr * i) >> 1) * i) / 256) << i;
  }
  EXPECT_EQ(tables->spikeProfile[0], 0);
  EXPECT_EQ(tables->spikeProfile[300], 300);
  // The profile is (i / 300) to the exponent, times 300, truncated. In float the product can land
  // just under i, which truncates to i - 1.
  for (int i = 0; i <= 300; ++i) {
    EXPECT_TRUE(tables->spikeProfile[i] == i || tables->spikeProfile[i] == i - 1) << i;  // float rounding
  }

  settings.haloBrightness = 0;  // exponent 9
  settings.spikeGamma = 75;     // exponent 3
  tables = preparedTables(settings, imageInput(64, 64));
  // Halfway along the ramp the position factor is 0.5 to the 9th power, which is 1 / 512.
  EXPECT_EQ(tables->haloRamp[0][128], static_cast<int32_t>(((hr * 128) >> 1) / 512.0));
  EXPECT_EQ(tables->spikeProfile[150], 37);  // 0.5³ × 300 = 37.5
}

TEST(PrepareRender, ColourCurvesEndNearTheirScale) {
  const SettingsRecord settings = defaultSettings();
  TablesPtr tables = preparedTables(settings, imageInput(64, 64));
  // Flares: (185 × 255) >> 6, ((255 + 254) × 158) >> 7, (58 × 254) >> 6.
  EXPECT_EQ(tables->flareRamp[0][255], 737);
  // Ramp entries are not bytes: 80422 >> 7 is 628, so code reading them must allow for values
  // above 255.
  EXPECT_EQ(tables->flareRamp[1][255], 628);
  EXPECT_EQ(tables->flareRamp[2][255], 230);
  // Sun, cold/hot 0 (cold): red follows the cube, green the square, blue the line.
  const int32_t r = settings.sunRed >> 7, g = settings.sunGreen >> 7, b = settings.sunBlue >> 7;
  EXPECT_EQ(tables->sunRamp[0][128], ((32 * 50) / 50) * r / 256);  // c3 = 128³ >> 16 = 32
  EXPECT_EQ(tables->sunRamp[1][128], ((64 * 50) / 50) * g / 256);  // c2 = 64, d = 50
  EXPECT_EQ(tables->sunRamp[2][128], (b * 128) >> 8);
}

TEST(PrepareRender, FlareWedgesAreTwoUnitsWideAtZeroWidthAndFollowTheSpikePad) {
  SettingsRecord settings = defaultSettings();
  settings.flareWidth = 0;
  settings.spikeX = 1;  // pad length 1: no spread, pad angle 0
  settings.spikeY = 0;
  TablesPtr tables = preparedTables(settings, imageInput(64, 64));
  for (int k = 0; k <= 100; ++k) {
    // base = 0 - 2 div 2 = -1, wrapped to 16383; odd wedges half a turn on, 24575 - 16384.
    EXPECT_EQ(tables->flareWedges[k], k % 2 == 0 ? 16383 : 8191) << k;
  }
  // A full turn is 16384 units. Full width puts the wedge's start 2048 units, an eighth of a turn,
  // before the pad angle, and 0 - 2048 wraps to 14336.
  settings.flareWidth = 100;
  tables = preparedTables(settings, imageInput(64, 64));
  EXPECT_EQ(tables->flareWedges[0], 16384 - 2048);
  EXPECT_EQ(tables->flareWedges[1], 16384 - 2048 + 8192 - 16384);

  settings.spikeX = settings.spikeY = 0;  // pad angle 270, full spread
  tables = preparedTables(settings, imageInput(64, 64));
  EXPECT_EQ(tables->spikePadAngle, 270);
  EXPECT_EQ(tables->spikePadLength, 0.0f);
  for (int k = 0; k <= 100; k += 2) {
    // The noise byte is doubled into 16 bits and cut to 13, giving a shift of -4096 to 4095, a
    // quarter turn either way. With r = 16 this is 4112 - 4096 = 16, so the wedge starts at 10256.
    // The sums stay between 6144 and 14335, so no wrap is needed.
    const int32_t r = tables->noiseBytes[2 * k];
    EXPECT_EQ(tables->flareWedges[k], 12288 - 2048 + (((r * 256 | r) & 0x1FFF) - 4096)) << k;
  }
}

TEST(PrepareRender, SpikesNarrowToTheFlarePadDirection) {
  SettingsRecord settings = defaultSettings();
  // The comparisons with 0 are exact, so a cosine that came out as a tiny remainder would fail.
  const auto allAlongTheAxis = [](const RenderTables& tables) {
    for (int k = 0; k < 256; ++k) {
      // Pad angle 0: sin(-90°) = -1, cos(-90°) = 0, so every spike lies on the u axis.
      if (tables.spikeAxes.crossU[k] != 0 || tables.spikeAxes.alongV[k] != 0) return false;
      if (tables.spikeAxes.crossV[k] >= 0 || tables.spikeAxes.alongU[k] >= 0) return false;
    }
    return true;
  };
  // The spread is already gone at 0.95, before the pad's rim.
  for (float x : {0.95f, 1.0f}) {
    settings.flareX = x;
    settings.flareY = 0;
    EXPECT_TRUE(allAlongTheAxis(*preparedTables(settings, imageInput(64, 64)))) << x;
  }
  // One spike off the axis is enough here; nothing is said about how wide the spread is.
  for (float x : {0.0f, 0.25f}) {
    settings.flareX = x;
    EXPECT_FALSE(allAlongTheAxis(*preparedTables(settings, imageInput(64, 64)))) << x;
  }
}

TEST(PrepareRender, LensRadiusIsCappedByTheRenderWidth) {
  SettingsRecord settings = defaultSettings();
  settings.sunRadius = 100;
  RenderInput input = imageInput(400, 400);
  input.renderWidth = 10;
  TablesPtr tables = preparedTables(settings, input);
  EXPECT_EQ(tables->lensRadius, 13);
  // Radius 13 needs entries 0 to 13, which makes 14.
  EXPECT_GE(tables->lensCapacity, 14);
  input.renderWidth = 400;
  tables = preparedTables(settings, input);
  EXPECT_EQ(tables->lensRadius, 400);
  // Lens entries grow from about 326 × 4fv next to the centre to 512 × 4fv at the rim
  // (fv = 0.35 / 0.4 for sunDetail 83 on a 400-pixel side); asin(0) makes entry 0 itself 0.
  EXPECT_EQ(tables->lensTable[0], 0);
  // An entry follows asin(q) / (q × π/2) with q = r / radius. Near the centre that tends to 2/π,
  // so 1792 becomes about 1141; at the rim it is 1.
  EXPECT_NEAR(tables->lensTable[1], 3.5 * 512 / 1.5707963, 1.0);
  EXPECT_NEAR(tables->lensTable[400], 3.5 * 512, 1.0);
}

namespace {

// A lens entry as a texture scale per pixel, in the whole units of a picture `times` smaller.
double lensScale(const RenderTables& tables, int32_t r, int32_t times) {
  // Dividing by the power of two removes the fraction bits. Multiplying by times makes up for the
  // larger picture spreading the same texture over that many more pixels.
  return static_cast<double>(tables.lensTable[r]) * times / (1 << tables.lensFractionBits);
}

}  // namespace

// With few distinct entries every step of the lens is a ring-shaped seam in the body texture.
TEST(PrepareRender, LensTablesKeepFineStepsAtEverySize) {
  struct Case {
    int32_t width, height, sunDetail;
  };
  for (const Case c : {Case{400, 300, 83}, Case{4000, 3000, 83}, Case{8000, 6000, 83}, Case{16000, 12000, 83},
                       Case{4000, 3000, 100}, Case{16000, 12000, 100}, Case{30000, 30000, 100}}) {
    SettingsRecord settings = defaultSettings();
    settings.sunDetail = c.sunDetail;
    const TablesPtr tables = preparedTables(settings, imageInput(c.width, c.height));
    // Entry 0 is left out because it is 0 at any size and would add a value that is no real step.
    std::set<int32_t> distinct(tables->lensTable + 1, tables->lensTable + tables->lensRadius + 1);
    EXPECT_GE(tables->lensTable[1], 128) << c.width << " x " << c.height << ", detail " << c.sunDetail;
    // A small lens has too few entries for 64 different values, so half its radius is asked for
    // instead.
    const size_t possible = std::min<size_t>(64, static_cast<size_t>(tables->lensRadius / 2));
    EXPECT_GE(distinct.size(), possible) << c.width << " x " << c.height << ", detail " << c.sunDetail;
  }
}

TEST(PrepareRender, ALargePictureHasTheLensOfTheSmallerOneInFinerSteps) {
  const SettingsRecord settings = defaultSettings();
  const TablesPtr small = preparedTables(settings, imageInput(2000, 2000));
  const TablesPtr large = preparedTables(settings, imageInput(8000, 8000));
  ASSERT_EQ(small->lensFractionBits, 0);  // a size whose table keeps enough values keeps its units
  // With exactly four times the radius, entry 4r of the large lens sits at the same relative place
  // as entry r of the small one.
  ASSERT_EQ(large->lensRadius, 4 * small->lensRadius);
  double worst = 0;
  for (int32_t r = 1; r <= small->lensRadius; ++r)
    worst = std::max(worst, std::abs(lensScale(*large, 4 * r, 4) - lensScale(*small, r, 1)));
  EXPECT_LE(worst, 1.0);
  // Previews take the final render's units, so they show its texture reduced.
  const TablesPtr preview = preparedTables(settings, imageInput(8000, 8000, 16, 4));
  // One preview pixel spans four of the final render, so the large scale is taken times 4 and the
  // preview's times 1.
  EXPECT_EQ(preview->lensFractionBits, large->lensFractionBits);
  EXPECT_NEAR(lensScale(*preview, preview->lensRadius, 1), lensScale(*large, large->lensRadius, 4), 4.0);
}

TEST(PrepareRender, LensStorageFailureLeavesNoTableAndNoLight) {
  const SettingsRecord settings = defaultSettings();
  RenderInput input = imageInput(64, 64);
  input.renderWidth = kMaxRenderWidth + 1;
  // The tables are prepared by hand here because the result code itself is under test.
  TablesPtr tables = newTables();
  EXPECT_EQ(prepareRender(*tables, settings, input), kResultLensFailed);
  EXPECT_EQ(tables->lensTable, nullptr);
  // Drawing with the failed tables must still work although lensTable is null.
  const ScratchCell cell = renderPixelAt(*tables, settings, 40, 32);
  EXPECT_EQ(cell.renderLight.red, 0.0f);
  EXPECT_EQ(cell.rim.rimWeight, 4);
  // The same record prepares again once the width fits.
  EXPECT_EQ(prepareRender(*tables, settings, imageInput(64, 64)), kResultOk);
  EXPECT_NE(tables->lensTable, nullptr);
}

TEST(PrepareRender, SunCentreAndBodyParameters) {
  SettingsRecord settings = defaultSettings();
  TablesPtr tables = preparedTables(settings, imageInput(1000, 800));
  EXPECT_EQ(tables->xCenterPixel, 650);
  EXPECT_EQ(tables->yCenterPixel, 400);
  // sunRadius 38 on an 800-pixel side: 800 × 144 / 1000 = 115 pixels, rs = 0.575.
  EXPECT_EQ(tables->swirlRadius, static_cast<int32_t>(30 * 32 * 0.575f));
  // Strength is divided by rs while the radius is multiplied by it, so a larger sun has wider but
  // weaker swirls. Here 96 / 0.575 = 166.96 truncates to 166.
  EXPECT_EQ(tables->swirlStrength, static_cast<int32_t>(24 * 4 / 0.575f));
  for (int i = 0; i < 512; ++i) {
    EXPECT_GE(tables->smoothWeights[i], 0);
    EXPECT_LE(tables->smoothWeights[i], 511);
  }
  EXPECT_EQ(tables->smoothWeights[256], 256);
  // Converting infinity or NaN to an integer is undefined in C++, so the centre has to be clamped
  // before the cast: infinity ends at the largest integer and NaN at 0.
  settings.xCenter = std::numeric_limits<float>::infinity();
  settings.yCenter = std::nanf("");
  tables = preparedTables(settings, imageInput(1000, 800));
  EXPECT_EQ(tables->xCenterPixel, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(tables->yCenterPixel, 0);
}

}  // namespace corvantix
