/*
 * Renders a small image under 200 generated settings records and checks that the light stays
 * defined and within range. The generator draws from a single seeded stream, either inside the
 * dialog's ranges or from extreme values. Each record passes through table preparation and then
 * through three blocks that together cover the image, and every cell of those blocks is checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "RenderFixture.h"

namespace corvantix {

namespace {

// Settings as scripting or a damaged file may deliver them: any 32-bit integer, any float.
class RandomSettings {
 public:
  explicit RandomSettings(uint32_t seed) : random_(seed) {}

  // The draws come from one stream in a fixed order, so adding, removing or moving a field changes
  // all values drawn after it.
  SettingsRecord next(bool withinDialogRanges) {
    SettingsRecord s = defaultSettings();
    for (int32_t* field :
         {&s.spikeBrightness,  &s.spikeWidth,  &s.spikeRadius,     &s.spikeCount,       &s.sunRadius,
          &s.sunColdHot,       &s.sunSmear,    &s.sunSwirlSize,    &s.sunSwirlCount,    &s.sunDetail,
          &s.spikeGamma,       &s.haloRadius,  &s.haloBrightness,  &s.bowRadius,        &s.bowWidth,
          &s.bowBrightness,    &s.bowSmear,    &s.flareRadius,     &s.flareWidth,       &s.flareCount,
          &s.masterBrightness, &s.flareDetail, &s.flareBrightness, &s.spikeDiffraction, &s.spikeDetail}) {
      *field = withinDialogRanges ? uniform(0, 100) : anyInteger();
    }
    for (int32_t* field : {&s.vortices, &s.monopoles, &s.flipBow})
      *field = withinDialogRanges ? uniform(0, 1) : anyInteger();
    s.sunType = withinDialogRanges ? uniform(1, 3) : anyInteger();
    // Replaces the 0 to 100 value drawn in the loop above, since this count has the wider range of
    // 0 to 255.
    if (withinDialogRanges) s.spikeCount = uniform(0, 255);
    s.randomSeed = anyInteger();
    s.previewZoom = withinDialogRanges ? uniform(1, 8) : anyInteger();
    s.panX = withinDialogRanges ? 0 : anyInteger();
    s.panY = withinDialogRanges ? 0 : anyInteger();
    // Colours take any 16-bit value in both modes, from the low half of a draw.
    for (uint16_t* colour : {&s.sunRed, &s.sunGreen, &s.sunBlue, &s.flareRed, &s.flareGreen, &s.flareBlue, &s.haloRed,
                             &s.haloGreen, &s.haloBlue, &s.spikeRed, &s.spikeGreen, &s.spikeBlue}) {
      *colour = static_cast<uint16_t>(random_());
    }
    // The ordinary range reaches a little past -1 and 1, so directions and centres just outside
    // the unit range occur in both modes.
    for (float* direction :
         {&s.flareX, &s.flareY, &s.flareZ, &s.spikeX, &s.spikeY, &s.spikeZ, &s.xCenter, &s.yCenter}) {
      *direction = withinDialogRanges ? std::uniform_real_distribution<float>(-1.2f, 1.2f)(random_) : anyFloat();
    }
    return s;
  }

 private:
  int32_t uniform(int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random_); }

  // Half of the draws fall within 2 of an integer limit, where sums, negations and squares
  // overflow; a quarter are small values of either sign.
  int32_t anyInteger() {
    switch (random_() % 4) {
      case 0: return std::numeric_limits<int32_t>::min() + uniform(0, 2);
      case 1: return std::numeric_limits<int32_t>::max() - uniform(0, 2);
      case 2: return uniform(-300, 300);
      default: return static_cast<int32_t>(random_());
    }
  }

  float anyFloat() {
    constexpr float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(),
                                  1e30f,
                                  -1e30f,
                                  0.0f,
                                  -0.0f,
                                  1.0f};
    // Half of the draws pick a special value. The modulus must equal the length of the array, or
    // entries are skipped or read past its end.
    if (random_() % 2 == 0) return specials[random_() % 8];
    return std::uniform_real_distribution<float>(-1e6f, 1e6f)(random_);
  }

  std::mt19937 random_;
};

}  // namespace

// Every setting must render without undefined behaviour (the sanitizer builds run this) and
// in bounded work: the image is small and every slider's reach is limited by construction.
TEST(RandomSettings, TwoHundredRendersFinishWithDefinedLight) {
  // The fixed seed makes a failing run repeatable with the same standard library; the
  // distributions may give other values under another one.
  RandomSettings settingsSource(20261218);
  constexpr int32_t kWidth = 24, kHeight = 20;
  for (int run = 0; run < 200; ++run) {
    // Odd runs stay within the dialog's ranges and even runs do not. As the depth cycles by three,
    // each depth meets both kinds within six runs.
    const SettingsRecord settings = settingsSource.next(run % 2 == 1);
    const int32_t depth = (run % 3 == 0) ? 8 : (run % 3 == 1 ? 16 : 32);
    TablesPtr tables = newTables();
    ASSERT_EQ(prepareRender(*tables, settings, RenderInput{kWidth, kHeight, kWidth, settings.previewZoom, depth}),
              kResultOk);
    // The three blocks tile the 24 by 20 image without overlap: a 16 by 16 corner, the 8 columns
    // to its right and the 4 rows below, so partial blocks are rendered too.
    for (const Rect& block : {Rect{0, 0, 16, 16}, Rect{0, 16, 16, kWidth}, Rect{16, 0, kHeight, kWidth}}) {
      for (const ScratchCell& cell : renderCells(*tables, settings, block)) {
        ASSERT_FALSE(std::isnan(cell.renderLight.red) || std::isnan(cell.renderLight.green) ||
                     std::isnan(cell.renderLight.blue))
            << "run " << run;
        ASSERT_GE(cell.rim.rimWeight, 0);
        ASSERT_LE(cell.rim.rimWeight, 4);
        // Multiplying by the unit returns the light to the integer scale of maxv. The comparison
        // also fails for positive infinity, which the NaN check lets through.
        ASSERT_LE(cell.renderLight.red * cell.renderLight.unit, static_cast<float>(tables->maxv));
      }
    }
  }
}

}  // namespace corvantix
