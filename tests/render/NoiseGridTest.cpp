// The smear walks read from a task's noise grid must give the very values of the walks that
// compute every sample: the body texture of every swirled sun depends on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "RenderFixture.h"
#include "render/NoiseGrid.h"
#include "render/PixelFrame.h"
#include "render/RenderLimits.h"
#include "render/SunBody.h"

namespace corvantix {

namespace {

// A walk ends at (x + push.dx, y + push.dy). That end point is not stored; its users form it in 64
// bits.
struct Walk {
  int32_t x, y;
  Displacement push;
};

// Segments in every direction: none, along the axes, on the diagonals, one step off them, and
// anywhere, some long.
std::vector<Walk> walksFrom(std::mt19937& random, int32_t count) {
  std::uniform_int_distribution<int32_t> start(-250, 250), offset(-40, 40), far(-200, 200);
  const Displacement kinds[] = {{0, 0}, {17, 0}, {0, -23}, {31, 31}, {-29, 29}, {30, 29}, {-1, 40}, {40, -1}};
  std::vector<Walk> walks;
  for (int32_t k = 0; k < count; ++k) {
    // Later assignments win. Walk 8 keeps kinds[0], the empty push; walk 1 takes a short random
    // push; walk 16 meets both conditions (16 % 3 = 1, 16 % 7 = 2), so its short push is drawn and
    // then replaced by a far one.
    Displacement push = kinds[k % 8];
    if (k % 3 == 1) push = {offset(random), offset(random)};
    if (k % 7 == 2) push = {far(random), far(random)};
    walks.push_back({start(random), start(random), push});
  }
  return walks;
}

// grid.values points into the vector beside it. Moving the pair keeps that buffer, but a copy's
// grid would still point at the first pair's values.
struct OwnedGrid {
  NoiseGrid grid;
  std::vector<uint16_t> values;
};

// A grid of exactly the walks' bounds, so that a walk leaving them reads outside it.
OwnedGrid gridFor(const RenderTables& tables, const std::vector<Walk>& walks) {
  // Reversed extremes let the first walk set all four sides. At least one walk is needed: with
  // none the sides stay reversed and the width below overflows.
  WalkBounds all{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
  for (const Walk& w : walks) {
    const WalkBounds b =
        smearWalkBounds(tables.smearStep, w.x, w.y, int64_t{w.x} + w.push.dx, int64_t{w.y} + w.push.dy);
    all = {std::min(all.left, b.left), std::min(all.top, b.top), std::max(all.right, b.right),
           std::max(all.bottom, b.bottom)};
  }
  // The bounds include their last column and row, hence the + 1: columns -5 to 5 are 11 wide.
  // values stays null until the storage has been sized from this rectangle.
  OwnedGrid owned{{all.left, all.top, static_cast<int32_t>(all.right - all.left + 1),
                   static_cast<int32_t>(all.bottom - all.top + 1), nullptr},
                  {}};
  owned.values.resize(static_cast<size_t>(noiseGridEntries(owned.grid)));
  owned.grid.values = owned.values.data();
  fillNoiseGrid(tables, owned.grid);
  return owned;
}

// Splits the walks into the parallel arrays smearNoisesOnGrid takes; entry k of each array, and of
// the result, belongs to walk k. The grid must already be filled and cover all the walks.
std::vector<int32_t> onGrid(const RenderTables& tables, const NoiseGrid& grid, const std::vector<Walk>& walks) {
  std::vector<int32_t> x, y, noises(walks.size());
  std::vector<Displacement> pushes;
  for (const Walk& w : walks) {
    x.push_back(w.x);
    y.push_back(w.y);
    pushes.push_back(w.push);
  }
  smearNoisesOnGrid(tables, grid, x.data(), y.data(), pushes.data(), static_cast<int32_t>(walks.size()), noises.data());
  return noises;
}

}  // namespace

TEST(NoiseGrid, WalksOnItEqualTheWalksThatComputeEverySample) {
  // Declared outside the loops, so each stride and octave pair draws further walks, while the
  // fixed seed repeats them from run to run.
  std::mt19937 random(34);
  for (const int32_t stride : {1, 2, 5, 13}) {
    for (const int32_t octaves : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << "stride " << stride << ", extra octaves " << octaves);
      TablesPtr tables = preparedTables(defaultSettings(), imageInput(1200, 900));
      // Both fields must be set before gridFor, since smearStep goes into the walks' bounds and
      // the fill reads these same tables.
      tables->smearStep = stride;
      tables->extraOctaves = octaves;
      // 203 walks: whole groups of eight and a remainder.
      const std::vector<Walk> walks = walksFrom(random, 203);
      const OwnedGrid shared = gridFor(*tables, walks);
      const std::vector<int32_t> together = onGrid(*tables, shared.grid, walks);
      for (size_t k = 0; k < walks.size(); ++k) {
        const Walk& w = walks[k];
        const int32_t expected = smearNoise(*tables, w.x, w.y, int64_t{w.x} + w.push.dx, int64_t{w.y} + w.push.dy);
        ASSERT_EQ(together[k], expected) << "walk " << k << " by (" << w.push.dx << ", " << w.push.dy << ")";
        // Alone on a grid of its own bounds, a walk that left them would read outside (AddressSanitizer).
        if (k % 3 != 0) continue;
        const OwnedGrid own = gridFor(*tables, {w});
        ASSERT_EQ(onGrid(*tables, own.grid, {w})[0], expected) << "walk " << k;
      }
    }
  }
}

// Both fills are held against fractalNoise point by point, not just against each other, so an
// error they shared would still show.
TEST(NoiseGrid, EitherFillHoldsFractalNoiseAtEveryPoint) {
  TablesPtr tables = preparedTables(defaultSettings(), imageInput(1200, 900));
  // Wider than one chunk of columns and no whole number of lanes, across 0 and the lattice's
  // 2^20 period.
  const NoiseGrid rectangles[] = {{-300, -2, 523, 5, nullptr}, {(int64_t{1} << 20) - 9, 1048570, 19, 3, nullptr}};
  for (const int32_t octaves : {0, 1, 2}) {
    tables->extraOctaves = octaves;
    // The copy lets values switch from one buffer to the other. The second rectangle's columns run
    // from 1048567 to 1048585 and reach 2^20 at column 9.
    for (NoiseGrid grid : rectangles) {
      std::vector<uint16_t> fast(static_cast<size_t>(noiseGridEntries(grid))), plain(fast.size());
      grid.values = fast.data();
      fillNoiseGrid(*tables, grid);
      grid.values = plain.data();
      fillNoiseGridByPoints(*tables, grid);
      for (int32_t row = 0; row < grid.height; ++row) {
        for (int32_t column = 0; column < grid.width; ++column) {
          const size_t at = size_t(row) * size_t(grid.width) + size_t(column);
          const int32_t expected = fractalNoise(*tables, grid.left + column, grid.top + row);
          ASSERT_EQ(fast[at], expected) << "octaves " << octaves << ", row " << row << ", column " << column;
          ASSERT_EQ(plain[at], expected) << "octaves " << octaves << ", row " << row << ", column " << column;
        }
      }
    }
  }
}

TEST(NoiseGrid, ABlocksTexturesEqualTheTexturesOfItsRuns) {
  struct Case {
    const char* name;
    int32_t smear, swirlSize, swirlCount, monopoles, sunRadius, zoom;
    Rect block;  // within a 1200 x 900 image; the sun sits near (780, 450)
  };
  // A Rect lists top, left, bottom, right, with the last two exclusive: {400, 700, 528, 828} is
  // rows 400 to 527 and columns 700 to 827.
  const Case cases[] = {
      {"the defaults, inside the disc", 24, 40, 26, 0, 38, 1, {400, 700, 528, 828}},
      {"the dialog's maxima, across the rim", 100, 100, 100, 1, 80, 1, {0, 896, 128, 1024}},
      {"a pull of the other sense, a partial block", -100, 70, 60, 1, 80, 1, {832, 1152, 900, 1200}},
      {"a preview at zoom 4", 100, 100, 100, 1, 80, 4, {0, 128, 128, 256}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsRecord settings = defaultSettings();
    settings.sunSmear = c.smear;
    settings.sunSwirlSize = c.swirlSize;
    settings.sunSwirlCount = c.swirlCount;
    settings.monopoles = c.monopoles;
    settings.vortices = 1;
    settings.sunRadius = c.sunRadius;
    settings.previewZoom = c.zoom;
    TablesPtr tables = preparedTables(settings, imageInput(1200, 900, 16, c.zoom));
    const RenderFrame frame = makeRenderFrame(*tables, limitRenderSettings(settings));
    std::vector<int32_t> block(kBlockTexturePixels, -1);
    ASSERT_TRUE(blockBodyTextures(*tables, frame, c.block, block.data()));
    int32_t body = 0;
    for (int32_t row = c.block.top; row < c.block.bottom; ++row) {
      PixelPosition pixels[kBodyTextureRun];
      int32_t run[kBodyTextureRun];
      // Must not exceed kBodyTextureRun, the fixed length of pixels and run.
      const int32_t columns = c.block.right - c.block.left;
      for (int32_t i = 0; i < columns; ++i) pixels[i] = pixelPosition(frame, row, c.block.left + i);
      std::fill(run, run + kBodyTextureRun, -1);
      bodyTextures(*tables, frame, pixels, columns, run);
      for (int32_t i = 0; i < columns; ++i) {
        body += run[i] >= 0;
        // Rows in block lie kTaskTileSize apart even when the block is narrower, as in the
        // 48-column case.
        ASSERT_EQ(block[size_t((row - c.block.top) * kTaskTileSize + i)], run[i]) << "row " << row << ", column " << i;
      }
    }
    // Without a body pixel the comparison would only have matched negative entries with each
    // other.
    EXPECT_GT(body, 0);
  }
}

}  // namespace corvantix
