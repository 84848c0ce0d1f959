/*
 * Checks the tiled image pyramid from its layout up to copying. Creating a buffer fixes the size
 * of each level and the tiles that hold it; the pixel functions turn a level, x and y into a place
 * in one of those tiles; copying converts level 0 and leaves the target with its upper levels
 * rebuilt. The lifetime tests initialise a record before creating in it and release it before
 * creating in it again. Expected sizes and pixel values are worked out by hand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "BufferFixtures.h"
#include "image/CopyImageBuffer.h"
#include "image/ImageBuffer.h"
#include "image/PixelAccess.h"

namespace corvantix {

// A size is halved, rounded up and then raised to an even number, except that 1 stays 1: 5 gives 3
// and then 4, 250 gives 125 and then 126, 2 gives 1.
TEST(LevelSizes, HalveRoundUpAndMakeOddSizesEven) {
  const struct {
    int32_t size, next;
  } cases[] = {{5, 4}, {3, 2}, {1, 1}, {2, 1}, {250, 126}, {126, 64}, {76, 38}, {10, 6}, {1000, 500}};
  for (const auto& c : cases) EXPECT_EQ(nextLevelSize(c.size), c.next) << c.size;
}

// Tiles are 512 pixels a side, so level 0 takes 2 x 2 of them and each of the levels 1 to 10 fits
// in one: 4 + 10 = 14. They are numbered level by level and row by row, hence 0 to 3 for level 0,
// 4 for level 1 and 13 for level 10.
TEST(ImageBuffer, ThousandBySixHundredHasElevenLevelsInFourteenTiles) {
  OwnedBuffer b(1000, 600, kPixelRGBA8);
  ASSERT_NE(b.buffer, nullptr);
  const int32_t widths[] = {1000, 500, 250, 126, 64, 32, 16, 8, 4, 2, 1};
  const int32_t heights[] = {600, 300, 150, 76, 38, 20, 10, 6, 4, 2, 1};
  EXPECT_EQ(b->topLevel, 10);
  for (int level = 0; level <= 10; ++level) {
    EXPECT_EQ(b->width[level], widths[level]) << level;
    EXPECT_EQ(b->height[level], heights[level]) << level;
    EXPECT_EQ(b->lastColumn[level], widths[level] - 1);
    EXPECT_EQ(b->lastRow[level], heights[level] - 1);
  }
  EXPECT_EQ(b->width[11], 0);
  EXPECT_EQ(b->tileCount, 14);
  EXPECT_EQ(b->tilesPerRow[0], 2);
  EXPECT_EQ(b->firstTile[1], 4);
  EXPECT_EQ(b->lastTile[0], 3);
  EXPECT_EQ(b->lastTile[10], 13);
  EXPECT_EQ(b->tiles[2].top, 512);
  EXPECT_EQ(b->tiles[2].rows, 600 - 512);
  EXPECT_EQ(b->tiles[3].left, 512);
  // The nominal size is the plain quotient, 1000 / 8 and 600 / 8, and so differs from the stored
  // 126 x 76, which rounding to even has enlarged.
  EXPECT_FLOAT_EQ(b->nominalWidth[3], 125.0f);
  EXPECT_FLOAT_EQ(b->nominalHeight[3], 75.0f);
  EXPECT_EQ(b->bytesPerPixel, 4);
  EXPECT_EQ(b->ownsRecord, 1);
  const Rect level3 = levelRect(*b, 3);
  EXPECT_EQ(level3.bottom, 76);
  EXPECT_EQ(level3.right, 126);
  // Past the top level the sizes are 0, so the rectangle is empty.
  const Rect beyond = levelRect(*b, 11);
  EXPECT_EQ(beyond.bottom - beyond.top + beyond.right - beyond.left, 0);
  const Rect tile3 = tileRect(*b, 3);
  EXPECT_EQ(tile3.top, 512);
  EXPECT_EQ(tile3.left, 512);
  EXPECT_EQ(tile3.bottom, 600);
  // A tile's rectangle is cut at the last row but keeps its full 512 columns, ending at 1024
  // although the level ends at 1000.
  EXPECT_EQ(tile3.right, 1024);
}

TEST(ImageBuffer, PixelLiesInItsTileAtRowStride512) {
  OwnedBuffer b(1000, 600, kPixelRGBA16);
  writeRaw16(*b, 0, 600, 520, 1, 2, 3, 4);
  // x = 600 and y = 520 lie 88 columns and 8 rows into tile 3, which starts at 512, 512. Rows are
  // 512 pixels apart even though only 488 columns of this tile belong to the picture, and each
  // pixel takes four 16-bit values.
  const auto* stored = static_cast<const uint16_t*>(b->tiles[3].storage) + (8 * 512 + 88) * 4;
  EXPECT_EQ(stored[0], 1);
  EXPECT_EQ(stored[3], 4);
  writeRaw16(*b, 10, 0, 0, 9, 9, 9, 9);
  EXPECT_EQ(static_cast<const uint16_t*>(b->tiles[13].storage)[0], 9);
}

TEST(ImageBuffer, OneByOneHasTwoLevels) {
  OwnedBuffer b(1, 1, kPixelRGBAFloat);
  ASSERT_NE(b.buffer, nullptr);
  // Halving cannot shrink 1 x 1, yet a second level of the same size is made, with a tile of its
  // own.
  EXPECT_EQ(b->topLevel, 1);
  EXPECT_EQ(b->width[1], 1);
  EXPECT_EQ(b->height[1], 1);
  EXPECT_EQ(b->tileCount, 2);
}

TEST(ImageBuffer, NonPositiveSizeFailsWithoutAllocating) {
  ImageBuffer b;
  initImageBuffer(b);
  EXPECT_FALSE(createImageBuffer(b, 0, 10, kPixelRGBA8));
  EXPECT_FALSE(createImageBuffer(b, 10, -1, kPixelRGBA8));
  EXPECT_EQ(b.tileCount, 0);
  EXPECT_EQ(b.tiles, nullptr);
  EXPECT_EQ(newImageBuffer(0, 5, kPixelRGBA8), nullptr);
}

TEST(ImageBuffer, ReleaseForgetsTilesAndAllowsCreatingAgain) {
  ImageBuffer b;
  initImageBuffer(b);
  ASSERT_TRUE(createImageBuffer(b, 600, 600, kPixelRGBA8));
  // The record is a local variable, so it must not be marked as owned: destroying it would
  // otherwise free stack memory.
  EXPECT_EQ(b.ownsRecord, 0);
  releaseImageBuffer(b);
  EXPECT_EQ(b.tileCount, 0);
  EXPECT_EQ(b.tiles, nullptr);
  releaseImageBuffer(b);  // harmless a second time
  ASSERT_TRUE(createImageBuffer(b, 3, 5, kPixelRGBA16));
  EXPECT_EQ(b.topLevel, 3);  // 3x5 -> 2x4 -> 1x2 -> 1x1
  ImageBuffer* record = &b;
  destroyImageBuffer(record);  // not owned: released, not freed
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(b.tileCount, 0);
}

TEST(PixelAccess, ReadsClampIntoTheLevelAndOutsideWritesAreDropped) {
  OwnedBuffer b(100, 100, kPixelRGBA8);
  // Red holds x and green holds y, so a clamped read shows which pixel it came from: (-5, 10000)
  // gives column 0 and row 99.
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 100; ++x) writeRaw8(*b, 0, x, y, x, y, 7, 255);
  EXPECT_EQ(readRaw8(*b, 0, -5, 10000), packRgba8(0, 99, 7, 255));
  EXPECT_EQ(readRaw8(*b, 0, 150, -3), packRgba8(99, 0, 7, 255));

  // The copy spans whole rows of 512 pixels, including the unused columns 100 to 511, so a write
  // at x = 100 that was not dropped would show.
  std::vector<uint8_t> before(static_cast<uint8_t*>(b->tiles[0].storage),
                              static_cast<uint8_t*>(b->tiles[0].storage) + 4 * 512 * 100);
  writeRaw8(*b, 0, -5, 10000, 1, 1, 1, 1);
  writeRaw8(*b, 0, 100, 0, 1, 1, 1, 1);
  writeNormalized(*b, 0, 0, 100, RgbaFloat{1, 1, 1, 1});
  EXPECT_EQ(std::memcmp(before.data(), b->tiles[0].storage, before.size()), 0);
}

TEST(PixelAccess, EightBitWritesTruncateAndKeepTheLowByte) {
  OwnedBuffer b(4, 4, kPixelRGBA8);
  // Values are scaled by 255 and truncated: 0.999 gives 254.7 and so 254.
  writeNormalized(*b, 0, 0, 0, RgbaFloat{1.0f, 0.999f, 0.0f, 1.004f});
  const uint32_t word = readRaw8(*b, 0, 0, 0);
  EXPECT_EQ(redOf(word), 255);
  EXPECT_EQ(greenOf(word), 254);
  EXPECT_EQ(blueOf(word), 0);
  EXPECT_EQ(alphaOf(word), 0);  // 256 wraps: callers clamp first
  writeRaw8(*b, 0, 1, 0, 0x1ff, -1, 0x100, 0x80);
  // Red is the highest byte of the word and alpha the lowest.
  EXPECT_EQ(readRaw8(*b, 0, 1, 0), 0xffff0080u);
  const RgbaFloat read = readNormalized(*b, 0, 0, 0);
  EXPECT_FLOAT_EQ(read.red, 1.0f);
  EXPECT_FLOAT_EQ(read.green, 254.0f / 255.0f);
}

TEST(PixelAccess, SixteenBitOpaqueAlphaIs32768AndReadsAsOne) {
  OwnedBuffer b(4, 4, kPixelRGBA16);
  // Full scale is 32768, a power of two, so these fractions are stored without rounding.
  writeNormalized(*b, 0, 2, 3, RgbaFloat{0.5f, 0.0f, 0.25f, 1.0f});
  const Rgba16 raw = readRaw16(*b, 0, 2, 3);
  EXPECT_EQ(raw.alpha, 32768);
  EXPECT_EQ(raw.red, 16384);
  EXPECT_EQ(raw.blue, 8192);
  EXPECT_EQ(readNormalized(*b, 0, 2, 3).alpha, 1.0f);
  writeRaw16(*b, 0, 0, 0, 65536 + 5, 0, 0, 0);
  EXPECT_EQ(readRaw16(*b, 0, 0, 0).red, 5);
}

TEST(PixelAccess, FloatPixelsKeepHighDynamicRange) {
  OwnedBuffer b(4, 4, kPixelRGBAFloat);
  writeNormalized(*b, 0, 1, 1, RgbaFloat{3.5f, -0.25f, 1.0f, 0.5f});
  const RgbaFloat read = readNormalized(*b, 0, 1, 1);
  EXPECT_EQ(read.red, 3.5f);
  EXPECT_EQ(read.green, -0.25f);
  EXPECT_EQ(read.alpha, 0.5f);
}

TEST(CopyImageBuffer, SameSizeConvertsSixteenBitToEightBit) {
  OwnedBuffer source(40, 30, kPixelRGBA16), target(40, 30, kPixelRGBA8);
  ASSERT_TRUE(sameSize(*source, *target));
  fillLevel(*source, 0, RgbaFloat{0.5f, 1.0f, 0.0f, 1.0f});
  ASSERT_EQ(copyImageBuffer(*source, *target), kPiNoError);
  // 16384 / 32768 x 255 = 127.5, truncated; the pyramid is rebuilt from the copy.
  EXPECT_EQ(readRaw8(*target, 0, 39, 29), packRgba8(127, 255, 0, 255));
  EXPECT_EQ(readRaw8(*target, 0, 0, 0), packRgba8(127, 255, 0, 255));
  // 127 x 1640 / 1630 is 127.8 and truncates back to 127; the gain of a reduction first shows at
  // 163.
  EXPECT_EQ(redOf(readRaw8(*target, 1, 3, 3)), 127 * 1640 / 1630);
}

}  // namespace corvantix
