/*
 * Checks the light and rim weight that rendering leaves in scratch cells, and the spill of
 * over-bright channels on its own. Apart from the spill test, each test prepares tables from
 * settings and an image description, then hands both to renderCells, renderPixelAt or renderBlock.
 * The cells are checked against arithmetic repeated here, against another render of the same
 * pixels, or against simple bounds. Where the arithmetic needs radii or the centre, a frame is
 * made from the same tables and the limited settings, so that test and renderer measure from the
 * same values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "RenderFixture.h"
#include "render/HaloBow.h"
#include "render/PixelFrame.h"
#include "render/RenderHelpers.h"
#include "render/RenderLimits.h"
#include "render/SaturationSpill.h"

namespace corvantix {

namespace {

// Cells hold light as a fraction of their unit; multiplying by the unit brings back the integer
// the renderer worked with. Light above full scale survives: 65535 / 32768 in the cell gives 65535
// again.
int64_t channelValue(const ScratchCell& cell, int c) {
  const float value = c == 0 ? cell.renderLight.red : c == 1 ? cell.renderLight.green : cell.renderLight.blue;
  return static_cast<int64_t>(value * cell.renderLight.unit);
}

// The OR acts as an addition, because v * 128 has seven clear low bits and v >> 1 stays below 128
// for v up to 255. For 197 it is 25216 + 98 = 25314.
int32_t flatTop(int32_t v) { return (v * 128) | (v >> 1); }

}  // namespace

// With two channels over the limit only the third gains, and it returns nothing even when it ends
// far above 32768 itself. Three channels over, or channels exactly at the limit, stay unchanged.
TEST(SaturationSpill, OverBrightChannelsSpillIntoTheOthers) {
  struct Case {
    Light in;
    bool cascades;
    Light out;
  };
  // One channel 100000 over 32768: over = 3 × 67232, s = (201696 × 60) >> 8 = 47272, h = 23636.
  // Red 200000: s = (501696 × 60) >> 8 = 117585, h = 58792; green passes maxv by 26024, which
  // cascades into blue, whose own excess (84816 - 32768) returns to green.
  const Case cases[] = {
      {{{100000, 0, 0}}, true, {{100000, 23636, 23636}}},
      {{{0, 100000, 0}}, true, {{23636, 100000, 23636}}},
      {{{0, 0, 100000}}, true, {{23636, 23636, 100000}}},
      {{{200000, 0, 0}}, false, {{200000, 58792, 58792}}},
      {{{200000, 0, 0}}, true, {{200000, 58792 + 52048, 58792 + 26024}}},
      {{{100000, 100000, 5}}, true, {{100000, 100000, 5 + 94545}}},  // (403392 × 60) >> 8
      {{{40000, 10, 40000}}, true, {{40000, 10 + 10170, 40000}}},    // (43392 × 60) >> 8
      {{{10, 40000, 40000}}, true, {{10 + 10170, 40000, 40000}}},
      {{{40000, 40000, 40000}}, true, {{40000, 40000, 40000}}},
      {{{32768, 32768, 0}}, true, {{32768, 32768, 0}}},
  };
  for (const Case& c : cases) {
    // The spill works in place, so each case runs on a copy and its input stays available for the
    // failure message.
    Light light = c.in;
    saturationSpill(light, 32768, c.cascades);
    for (int k = 0; k < kChannels; ++k) EXPECT_EQ(light.channel[k], c.out.channel[k]) << c.in.channel[0];
  }
}

TEST(RenderBlock, WritesEveryCellOfTheBlockAndLeavesTheMargin) {
  const SettingsRecord settings = defaultSettings();
  TablesPtr tables = preparedTables(settings, imageInput(200, 150));
  const Rect block{60, 110, 63, 115};  // 5 × 3 pixels across the sun's edge
  // The grid is the block plus one cell on each side, and its pointer is to the margin's corner:
  // pixel (110, 60) lands in grid[1 * 7 + 1]. The -7 marks cells that were not written.
  std::vector<ScratchCell> grid(7 * 5, ScratchCell{{-1, -1, -1, -1}, {-7}});
  renderBlock(*tables, settings, block, grid.data());
  for (int32_t row = 0; row < 5; ++row) {
    for (int32_t column = 0; column < 7; ++column) {
      const ScratchCell& cell = grid[row * 7 + column];
      if (row == 0 || row == 4 || column == 0 || column == 6) {
        EXPECT_EQ(cell.rim.rimWeight, -7);
        continue;
      }
      const ScratchCell single = renderPixelAt(*tables, settings, block.left + column - 1, block.top + row - 1);
      EXPECT_EQ(cell.renderLight.red, single.renderLight.red);
      EXPECT_EQ(cell.renderLight.blue, single.renderLight.blue);
      EXPECT_EQ(cell.renderLight.unit, 32768.0f);
      EXPECT_EQ(cell.rim.rimWeight, single.rim.rimWeight);
    }
  }
}

// Distances are in quarter pixels, and the rim weight is the number of quarters past rsun. At w =
// 1 a channel is (halo + 3 * body) / 4, truncated; at w = 0 it is all body, and from rsunRim on it
// is all outer light.
TEST(RenderBlock, RimBlendsBodyAndOuterLightInQuarters) {
  SettingsRecord settings = darkSettings();
  settings.sunType = kSunFlat;
  settings.sunRed = settings.sunGreen = settings.sunBlue = 100 << 8;  // curve tops 197, 198, 199
  TablesPtr tables = preparedTables(settings, imageInput(400, 400));
  const RenderFrame frame = makeRenderFrame(*tables, limitRenderSettings(settings));
  const int32_t body[kChannels] = {flatTop(197), flatTop(198), flatTop(199)};
  bool seen[4] = {};
  for (int32_t v = 0; v < 60; ++v) {
    for (int32_t u = 50; u < 62; ++u) {
      const int32_t n = quarterDistance(u, v);
      const ScratchCell cell = renderPixelAt(*tables, settings, frame.cx - u, frame.cy - v);
      if (n < frame.rsun) {
        EXPECT_EQ(cell.rim.rimWeight, 0);
        continue;
      }
      if (n >= frame.rsunRim) {
        EXPECT_EQ(cell.rim.rimWeight, 4);
        continue;
      }
      const int32_t w = n - frame.rsun;
      // seen has four entries, so this relies on rsunRim lying no more than 4 past rsun.
      seen[w] = true;
      EXPECT_EQ(cell.rim.rimWeight, w);
      const Light halo = haloLight(*tables, frame, n);
      for (int c = 0; c < kChannels; ++c) {
        EXPECT_EQ(channelValue(cell, c), (w * halo.channel[c] + (4 - w) * body[c]) / 4) << u << "," << v;
      }
    }
  }
  // Shows that the sweep met each of the four weights; otherwise a blend could go untested.
  for (int w = 0; w < 4; ++w) EXPECT_TRUE(seen[w]) << w;
}

TEST(RenderBlock, MasterBrightnessZeroIsBlackAndHundredQuadruples) {
  SettingsRecord settings = defaultSettings();
  TablesPtr tables = preparedTables(settings, imageInput(200, 200));
  // The tables are kept while this setting changes, so the brightness has to take effect at render
  // time from the settings record.
  settings.masterBrightness = 0;
  for (const ScratchCell& cell : renderCells(*tables, settings, Rect{70, 100, 130, 190})) {
    EXPECT_EQ(cell.renderLight.red + cell.renderLight.green + cell.renderLight.blue, 0.0f);
  }
  settings.masterBrightness = 25;
  const Rect outside{40, 40, 60, 80};  // beyond the rim, within halo and flares
  const std::vector<ScratchCell> plain = renderCells(*tables, settings, outside);
  settings.masterBrightness = 100;
  const std::vector<ScratchCell> bright = renderCells(*tables, settings, outside);
  int compared = 0;
  for (size_t k = 0; k < plain.size(); ++k) {
    ASSERT_EQ(plain[k].rim.rimWeight, 4);
    bool fits = true;
    // A channel of 8192 still fits, since four times that is exactly 32768; from 8193 on the pixel
    // is skipped.
    for (int c = 0; c < kChannels; ++c) fits = fits && 4 * channelValue(plain[k], c) <= 32768;
    if (!fits) continue;  // the spill would act
    ++compared;
    for (int c = 0; c < kChannels; ++c) EXPECT_EQ(channelValue(bright[k], c), 4 * channelValue(plain[k], c));
  }
  // The skips above could otherwise empty the test; more than 100 of the 800 pixels must have been
  // compared.
  EXPECT_GT(compared, 100);
}

TEST(RenderBlock, FullScalePerDepth) {
  SettingsRecord settings = darkSettings();
  settings.sunType = kSunFlat;
  settings.sunColdHot = 50;  // straight curves, tops 508
  settings.sunRed = settings.sunGreen = settings.sunBlue = 255 << 8;
  struct Case {
    int32_t depthBits;
    int32_t master;
    float unit;
    int64_t value;
  };
  // At brightness 100 the light is cut to full scale at 8 and 16 bits, but reaches 65535, nearly
  // twice full scale, at 32. At brightness 25 the 8-bit value is 32768 / 129 = 254, one short of
  // the unit, because the division truncates.
  const Case cases[] = {
      {8, 100, 255, 255},        {16, 100, 32768, 32768}, {32, 100, 32768, 65535},
      {8, 25, 255, 32768 / 129}, {16, 25, 32768, 32768},  {32, 25, 32768, 32768},  // full curve = 1.0
  };
  for (const Case& c : cases) {
    settings.masterBrightness = c.master;
    TablesPtr tables = preparedTables(settings, imageInput(100, 100, c.depthBits));
    const ScratchCell cell = renderPixelAt(*tables, settings, 65, 50);
    EXPECT_EQ(cell.renderLight.unit, c.unit);
    for (int k = 0; k < kChannels; ++k) EXPECT_EQ(channelValue(cell, k), c.value) << c.depthBits << " " << c.master;
  }
  // Relies on the last case above having left masterBrightness at 25, where the full curve comes
  // out as 1.0.
  TablesPtr tables = preparedTables(settings, imageInput(100, 100, 32));
  EXPECT_FLOAT_EQ(renderPixelAt(*tables, settings, 65, 50).renderLight.red, 1.0f);
}

TEST(RenderBlock, EightBitLightIsDividedBy129) {
  SettingsRecord settings = darkSettings();
  settings.sunType = kSunFlat;
  settings.sunRed = settings.sunGreen = settings.sunBlue = 100 << 8;
  TablesPtr tables = preparedTables(settings, imageInput(100, 100, 8));
  const ScratchCell cell = renderPixelAt(*tables, settings, 65, 50);
  // 25314 / 129 truncates to 196, and for the third channel 25571 / 129 to 198.
  EXPECT_EQ(channelValue(cell, 0), flatTop(197) / 129);
  EXPECT_EQ(channelValue(cell, 2), flatTop(199) / 129);
}

// The distance in quarter pixels is 80000, whose square, 6400000000, does not fit in 32 bits.
TEST(RenderBlock, APixelFarFromTheCentreKeepsItsTrueDistance) {
  SettingsRecord settings = darkSettings();
  settings.xCenter = settings.yCenter = 0;
  settings.sunRadius = 10;    // 300 pixels on a 30000-pixel side
  settings.haloRadius = 100;  // 30000 pixels
  TablesPtr tables = preparedTables(settings, imageInput(30000, 30000));
  const RenderFrame frame = makeRenderFrame(*tables, limitRenderSettings(settings));
  // 300 pixels are 1200 quarters, and the halo's 30000 pixels add 120000 beyond the sun's edge,
  // which gives 121200.
  ASSERT_EQ(frame.rsun, 1200);
  ASSERT_EQ(frame.rhalo, 121200);
  // 20000 pixels away N = 80000; the halo position is (121200 - 80000) × 32768 div 120000.
  const int32_t t = 11250;
  // Here i = 11251 >> 7 = 87 and f = 11250 - 87 * 128 = 114, so the expected light is (curve[87] *
  // 14 + curve[88] * 114) >> 7.
  const int32_t i = (t + 1) >> 7, f = t & 127;
  const ScratchCell cell = renderPixelAt(*tables, settings, 20000, 0);
  for (int c = 0; c < kChannels; ++c) {
    const int32_t* curve = tables->haloRamp[c];
    EXPECT_EQ(channelValue(cell, c), (curve[i] * (128 - f) + curve[i + 1] * f) >> 7) << c;
  }
  // Guards against the loop having merely matched zero with zero.
  EXPECT_GT(channelValue(cell, 0), 0);
}

TEST(RenderBlock, CentreOutsideThePictureAndHugeImages) {
  SettingsRecord settings = defaultSettings();
  settings.xCenter = -3.0f;  // the sun far to the left of a 100000-pixel-wide image
  RenderInput input = imageInput(100000, 100000);
  input.renderWidth = 256;
  TablesPtr tables = preparedTables(settings, input);
  for (const ScratchCell& cell : renderCells(*tables, settings, Rect{0, 0, 8, 8})) {
    // Fails on infinity as well as NaN, either of which could come from a division or an overflow
    // at such distances.
    EXPECT_TRUE(std::isfinite(cell.renderLight.red));
    EXPECT_EQ(cell.rim.rimWeight, 4);
  }
}

}  // namespace corvantix

namespace corvantix {

// A task forms some parts once for its whole block (the lights of its distances, the body's
// textures); a block must give what its rows give as blocks of their own, from the disc out
// through halo, flares and bow, over a swirled body.
TEST(RenderBlock, AWholeBlockEqualsItsRowsRenderedAlone) {
  SettingsRecord settings = defaultSettings();
  settings.sunSmear = 100;
  settings.monopoles = 1;
  TablesPtr tables = preparedTables(settings, imageInput(1200, 900, 8));
  // The blocks start at 512, 640 and so on up to 1152, where the last is cut to 48 columns by the
  // image's right edge.
  for (int32_t left = 512; left < 1200; left += 128) {
    const Rect block{384, left, 512, std::min(left + 128, 1200)};
    const std::vector<ScratchCell> whole = renderCells(*tables, settings, block);
    const int32_t width = block.right - block.left;
    for (int32_t row = block.top; row < block.bottom; ++row) {
      const std::vector<ScratchCell> alone =
          renderCells(*tables, settings, Rect{row, block.left, row + 1, block.right});
      for (int32_t i = 0; i < width; ++i) {
        const ScratchCell& a = whole[size_t(row - block.top) * size_t(width) + size_t(i)];
        const ScratchCell& b = alone[size_t(i)];
        // The floats are compared exactly, with no tolerance; a NaN on either side would fail too,
        // as it equals nothing.
        ASSERT_TRUE(a.renderLight.red == b.renderLight.red && a.renderLight.green == b.renderLight.green &&
                    a.renderLight.blue == b.renderLight.blue && a.rim.rimWeight == b.rim.rimWeight)
            << "row " << row << ", column " << block.left + i;
      }
    }
  }
}

}  // namespace corvantix
