// Spikes at every image size: a large picture's spikes are those of the smaller picture
// enlarged, never rays lighting the whole picture, and its preview shows its final render
// reduced. Pictures whose spikes hold in whole units keep them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "RenderFixture.h"
#include "render/PixelFrame.h"
#include "render/RenderLimits.h"
#include "render/Spikes.h"

namespace corvantix {

namespace {

struct Picture {
  const RenderTables& tables;
  RenderFrame frame;
};

Picture pictureOf(const TablesPtr& tables, const SettingsRecord& settings) {
  return {*tables, makeRenderFrame(*tables, limitRenderSettings(settings))};
}

int64_t raysAt(const Picture& picture, int64_t u, int64_t v) { return spikeSum(picture.tables, picture.frame, u, v); }

// Compares the ray sums of `near` at (u, v) with those of `far` at (scale u, scale v) over a
// sparse grid of the near picture: the share of points lit in each, and the share of points
// whose sums differ by more than a tenth (and by more than a trace).
struct Agreement {
  double litNear, litFar, differing;
};

Agreement compare(const Picture& near, const Picture& far, int32_t scale, int32_t halfWidth, int32_t halfHeight) {
  int64_t points = 0, litNear = 0, litFar = 0, differing = 0;
  for (int32_t v = -halfHeight; v <= halfHeight; v += 23) {
    for (int32_t u = -halfWidth; u <= halfWidth; u += 29) {
      const int64_t a = raysAt(near, u, v), b = raysAt(far, int64_t{u} * scale, int64_t{v} * scale);
      ++points;
      litNear += a > 0;
      litFar += b > 0;
      differing += std::llabs(a - b) > std::max<int64_t>(a / 10, 8);
    }
  }
  return {double(litNear) / double(points), double(litFar) / double(points), double(differing) / double(points)};
}

SettingsRecord withSpikes(int32_t count, int32_t width, int32_t radius, uint32_t seed) {
  SettingsRecord settings = defaultSettings();
  settings.spikeCount = count;
  settings.spikeWidth = width;
  settings.spikeRadius = radius;
  settings.randomSeed = seed;
  return settings;
}

}  // namespace

TEST(SpikeScale, LargePicturesLookLikeTheirReductions) {
  struct Case {
    int32_t width, height, reduction;
    SettingsRecord settings;
  };
  const Case cases[] = {
      {8000, 6000, 2, defaultSettings()},          {16000, 12000, 4, defaultSettings()},
      {16000, 12000, 2, defaultSettings()},        {16000, 12000, 2, withSpikes(150, 30, 60, 4711)},
      {4000, 3000, 2, withSpikes(94, 0, 1000, 1)},  // the length vanishes, not the width
  };
  for (const Case& c : cases) {
    const int32_t w = c.width / c.reduction, h = c.height / c.reduction;
    const TablesPtr large = preparedTables(c.settings, imageInput(c.width, c.height, 8));
    const TablesPtr small = preparedTables(c.settings, imageInput(w, h, 8));
    const Agreement agreement =
        compare(pictureOf(small, c.settings), pictureOf(large, c.settings), c.reduction, w / 2, h / 2);
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " reduced by " << c.reduction);
    EXPECT_LT(agreement.litNear, 0.9) << "the reduced picture itself is lit all over";
    EXPECT_NEAR(agreement.litFar, agreement.litNear, 0.02);
    EXPECT_LT(agreement.differing, 0.02);
  }
}

TEST(SpikeScale, ALargePictureIsNotWhiteAwayFromTheSun) {
  const SettingsRecord settings = defaultSettings();
  const TablesPtr tables = preparedTables(settings, imageInput(16000, 12000, 8));
  // A block halfway between the sun and the picture's corner.
  const std::vector<ScratchCell> cells = renderCells(*tables, settings, Rect{3000, 4000, 3008, 4008});
  int32_t white = 0;
  for (const ScratchCell& cell : cells) {
    const RenderLight& light = cell.renderLight;
    white += light.red >= 1 && light.green >= 1 && light.blue >= 1;
  }
  EXPECT_LT(white, 8) << "of " << cells.size();
}

TEST(SpikeScale, APreviewOfALargePictureShowsItsFinalRenderReduced) {
  struct Case {
    int32_t width, height, zoom;
    SettingsRecord settings;
  };
  const Case cases[] = {
      {16000, 12000, 8, defaultSettings()},
      {16000, 12000, 32, defaultSettings()},
      {16000, 12000, 3, withSpikes(200, 20, 50, 99)},
      {4000, 3000, 8, withSpikes(94, 0, 1000, 1)},
  };
  for (const Case& c : cases) {
    const TablesPtr final = preparedTables(c.settings, imageInput(c.width, c.height, 8));
    const RenderInput previewInput{c.width, c.height, c.width / c.zoom, c.zoom, 8};
    const TablesPtr preview = preparedTables(c.settings, previewInput);
    const Agreement agreement = compare(pictureOf(preview, c.settings), pictureOf(final, c.settings), c.zoom,
                                        c.width / c.zoom / 2, c.height / c.zoom / 2);
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at zoom " << c.zoom);
    EXPECT_LT(agreement.litNear, 0.9) << "the preview is lit all over";
    EXPECT_NEAR(agreement.litFar, agreement.litNear, 0.02);
    EXPECT_LT(agreement.differing, 0.02);
  }
}

TEST(SpikeScale, PicturesWhoseSpikesHoldKeepWholeUnits) {
  struct Case {
    int32_t width, height;
    SettingsRecord settings;
  };
  const Case cases[] = {
      {256, 256, defaultSettings()},
      {4000, 3000, defaultSettings()},
      {6000, 4500, defaultSettings()},
      {4000, 3000, withSpikes(150, 30, 60, 12345)},
      {2000, 1500, withSpikes(94, 0, 1000, 1)},
  };
  for (const Case& c : cases) {
    for (const int32_t zoom : {1, 8}) {
      const TablesPtr tables = preparedTables(c.settings, RenderInput{c.width, c.height, c.width / zoom, zoom, 8});
      EXPECT_EQ(tables->spikeAxes.fractionBits, 0) << c.width << " x " << c.height << " at zoom " << zoom;
    }
  }
}

}  // namespace corvantix
