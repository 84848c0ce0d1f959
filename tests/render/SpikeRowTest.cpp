// The row-wise spike sums must be the very integers the per-pixel sum gives, for rays of every
// direction and width, at the centre, far from it and across a preview's reduction.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "render/PixelFrame.h"
#include "render/RenderLimits.h"
#include "render/Spikes.h"

namespace corvantix {

TEST(SpikeRowSums, EqualThePerPixelSumsInEveryRow) {
  struct Case {
    int32_t spikeCount, spikeWidth, spikeRadius, zoom;
    uint32_t seed;
    int32_t width = 600, height = 400;
  };
  // The last two are large enough for their axes to keep a fraction; short rays end inside the
  // rows tested.
  const Case cases[] = {{94, 50, 77, 1, 1},
                        {255, 100, 3, 1, 3},
                        {255, 100, 12, 2, 8},
                        {1, 0, 100, 1, 7},
                        {255, 100, 100, 1, 12345},
                        {255, 100, 30, 4, 99},
                        {40, 5, 100, 8, 3},
                        {94, 52, 77, 1, 1, 16000, 12000},
                        {60, 10, 1000, 3, 5, 16000, 12000}};
  for (const Case& c : cases) {
    SettingsRecord settings = defaultSettings();
    settings.spikeCount = c.spikeCount;
    settings.spikeWidth = c.spikeWidth;
    settings.spikeRadius = c.spikeRadius;
    settings.randomSeed = c.seed;
    const TablesPtr tables = preparedTables(settings, RenderInput{c.width, c.height, c.width / c.zoom, c.zoom, 16});
    EXPECT_EQ(tables->spikeAxes.fractionBits > 0, c.width > 600) << "spikes " << c.spikeCount;
    const RenderFrame frame = makeRenderFrame(*tables, limitRenderSettings(settings));
    constexpr int32_t kColumns = 128;
    int64_t sums[kColumns];
    int64_t lit = 0;
    for (int64_t v = -150; v <= 150; v += 3) {
      const int64_t uFirst = 64 - (v % 5);
      // Unlit stretches at either end, in the middle, of one column, of none and ending before they
      // start (none either).
      const UnlitColumns unlit{static_cast<int32_t>(v + 150) % 130,
                               static_cast<int32_t>(v + 150) % 130 + static_cast<int32_t>(v % 7) * 10};
      spikeRowSums(*tables, frame, v, uFirst, kColumns, unlit, sums);
      for (int32_t i = 0; i < kColumns; ++i) {
        if (unlit.first <= i && i < unlit.end) {
          ASSERT_EQ(sums[i], 0) << "an unlit column, v " << v << " u " << uFirst - i;
          continue;
        }
        const int64_t expected = spikeSum(*tables, frame, uFirst - i, v);
        ASSERT_EQ(sums[i], expected) << "spikes " << c.spikeCount << " v " << v << " u " << uFirst - i;
        lit += expected > 0;
      }
    }
    EXPECT_GT(lit, 0) << "the rows cross no ray, spikes " << c.spikeCount;
  }
}

}  // namespace corvantix
