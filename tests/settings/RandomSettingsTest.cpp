/*
 * Checks the random generator, the bounded draw built on it, and the two functions that change a
 * settings record. Fixed seeds make the runs repeatable, and a second generator with the same
 * state serves to predict results or count draws. The dice test gathers many presses to check
 * ranges and frequencies, while the last test compares whole records to show that a single field
 * changes.
 */
#include <cmath>
#include <cstring>
#include <set>

#include "SettingsTestSupport.h"
#include "settings/RandomSettings.h"

namespace corvantix {

TEST(RandomSettings, GeneratorGivesTheClassicSequence) {
  // The multiplier and increment of the well-known C library generator: seed 1 starts
  // 41, 18467, 6334, 26500, 19169.
  RandomGenerator generator;
  seedRandom(generator, 1);
  for (int32_t expected : {41, 18467, 6334, 26500, 19169}) EXPECT_EQ(nextRandom(generator), expected);
}

TEST(RandomSettings, EqualBoundsRedrawUntilTheMaskedDrawIsZero) {
  for (uint32_t seed = 0; seed < 50; ++seed) {
    RandomGenerator generator, shadow;
    seedRandom(generator, seed);
    seedRandom(shadow, seed);
    EXPECT_EQ(randomInRange(generator, 5, 5), 5);
    // The span 0 gives the mask 1: every draw whose bit 4 is set lands on 6 and is redrawn.
    while ((nextRandom(shadow) >> 4) & 1) {
    }
    // The states agree only if both generators have made the same number of draws, so this checks
    // the redrawing and not just the result.
    EXPECT_EQ(generator.state, shadow.state) << seed;
  }
}

TEST(RandomSettings, BoundsInEitherOrderCoverTheWholeRange) {
  RandomGenerator a, b;
  seedRandom(a, 99);
  seedRandom(b, 99);
  std::set<int32_t> seen;
  for (int i = 0; i < 3000; ++i) {
    const int32_t v = randomInRange(a, 50, 0);
    // Both generators start from one seed, so reversed bounds must give the same value at each
    // step.
    ASSERT_EQ(v, randomInRange(b, 0, 50));
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 50);
    seen.insert(v);
  }
  // Both ends belong to the range, which makes 51 values from 0 to 50.
  EXPECT_EQ(seen.size(), 51u);
}

TEST(RandomSettings, DiceFixesSomeValuesAndKeepsOthersInRange) {
  RandomGenerator generator;
  seedRandom(generator, 2026);
  std::set<int32_t> sunTypes;
  int spikeFollowsSun = 0;
  constexpr int kPresses = 2000;
  for (int press = 0; press < kPresses; ++press) {
    SettingsRecord s = defaultSettings();
    // These values differ from what a press might set by chance, so the checks below can show that
    // the dice leave them alone.
    s.glue = 7, s.xCenter = 0.1f, s.yCenter = 0.2f, s.xCenterPixel = 11, s.yCenterPixel = 12;
    diceSettings(generator, s);
    ASSERT_EQ(s.flareDetail, 25);
    sunTypes.insert(s.sunType);
    ASSERT_TRUE(s.masterBrightness >= 25 && s.masterBrightness <= 37);
    ASSERT_TRUE(s.flareBrightness >= 50 && s.flareBrightness <= 100);
    ASSERT_TRUE(s.sunSwirlSize >= 5 && s.sunSwirlSize <= 50);
    ASSERT_TRUE(s.sunDetail >= 30 && s.sunDetail <= 70);
    ASSERT_TRUE(s.haloBrightness >= 30 && s.haloBrightness <= 70);
    ASSERT_TRUE(s.spikeDetail >= 20 && s.spikeDetail <= 80);
    ASSERT_TRUE(s.flareCount >= 0 && s.flareCount <= 20);
    ASSERT_TRUE(s.sunRadius >= 0 && s.sunRadius <= 50);
    ASSERT_TRUE(s.flipBow == 0 || s.flipBow == 1);
    ASSERT_TRUE(s.randomSeed >= 0 && s.randomSeed <= 2047);
    ASSERT_EQ(s.glue, 7);
    ASSERT_EQ(s.xCenter, 0.1f);
    ASSERT_EQ(s.yCenterPixel, 12);
    ASSERT_EQ(s.spareRed, s.haloRed);
    ASSERT_EQ(s.spareBlue, s.haloBlue);
    // The low byte is clear, so the colour value is a multiple of 256.
    ASSERT_EQ(s.sunRed & 0xFF, 0);
    ASSERT_EQ(s.flareZ, 0.0f);
    ASSERT_EQ(s.spikeZ, 0.0f);
    for (float d : {s.flareX, s.flareY, s.spikeX, s.spikeY}) {
      ASSERT_LE(std::fabs(d), 0.7f + 1e-6f);
      // Offsets come in steps of 0.01: 0.37 gives 37 when scaled. The tolerance absorbs float
      // rounding.
      ASSERT_NEAR(d * 100.0f, std::round(d * 100.0f), 1e-3f);
    }
    if (s.spikeRed == s.sunRed && s.spikeGreen == s.sunGreen && s.spikeBlue == s.sunBlue) ++spikeFollowsSun;
  }
  // Set equality demands that both types turn up and that no other does.
  EXPECT_EQ(sunTypes, (std::set<int32_t>{kSunNormal, kSunEclipse}));
  // 80 of the 101 outcomes copy the sun colour.
  EXPECT_NEAR(double(spikeFollowsSun) / kPresses, 80.0 / 101.0, 0.04);
}

TEST(RandomSettings, TheSameSeedGivesTheSameDiceSequence) {
  RandomGenerator a, b;
  seedRandom(a, 314159);
  seedRandom(b, 314159);
  for (int press = 0; press < 3; ++press) {
    SettingsRecord x = defaultSettings(), y = defaultSettings();
    diceSettings(a, x);
    diceSettings(b, y);
    EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << press;
  }
}

TEST(RandomSettings, EcceDrawsOnlyANewSeed) {
  RandomGenerator generator;
  seedRandom(generator, 5);
  SettingsRecord s = defaultSettings();
  SettingsRecord expected = s;
  // Copied before the call below advances the original, so it yields the same next draw.
  RandomGenerator shadow = generator;
  // The mask keeps the low eleven bits, so a draw of 5000 becomes 904.
  expected.randomSeed = nextRandom(shadow) & 2047;
  ecceSettings(generator, s);
  EXPECT_EQ(std::memcmp(&s, &expected, sizeof s), 0);
}

}  // namespace corvantix
