/*
 * Checks the step that halves one pyramid level into the next, and the threaded build that does
 * this for the whole pyramid. The kernel's weights add up to 1640; the integer formats divide by
 * 1630, so flat areas gain a little brightness, while float pixels divide by 1640 and keep their
 * value. A block is given in coordinates of the target level, and the source level must be filled
 * before it is reduced.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "BufferFixtures.h"
#include "image/Dispatcher.h"
#include "image/Pyramid.h"
#include "image/ReduceLevel.h"

namespace corvantix {

namespace {
void fillRaw8(ImageBuffer& b, int32_t level, int32_t value) {
  for (int32_t y = 0; y < b.height[level]; ++y)
    for (int32_t x = 0; x < b.width[level]; ++x) writeRaw8(b, level, x, y, value, value, value, value);
}
}  // namespace

TEST(ReduceLevelBlock, UniformAreasComeOutBrighterUpToFullScale) {
  OwnedBuffer grey(40, 40, kPixelRGBA8), white(40, 40, kPixelRGBA8);
  fillRaw8(*grey, 0, 200);
  fillRaw8(*white, 0, 255);
  reduceLevelBlock(*grey, 0, levelRect(*grey, 1));
  reduceLevelBlock(*white, 0, levelRect(*white, 1));
  // The points run from corner to corner of the 20 x 20 level; its border matches the middle
  // because reads beyond the source repeat the edge. White would reach 256.6 and is held at 255.
  for (int32_t p : {0, 7, 19}) {
    EXPECT_EQ(readRaw8(*grey, 1, p, 19 - p), packRgba8(201, 201, 201, 201));  // 200 x 1640 / 1630
    EXPECT_EQ(readRaw8(*white, 1, p, p), 0xffffffffu);
  }

  OwnedBuffer sixteen(20, 20, kPixelRGBA16);
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 20; ++x) writeRaw16(*sixteen, 0, x, y, 30000, 32768, 0, 32768);
  reduceLevelBlock(*sixteen, 0, levelRect(*sixteen, 1));
  const Rgba16 v = readRaw16(*sixteen, 1, 5, 5);
  EXPECT_EQ(v.red, 30184);  // 30000 x 1640 / 1630 = 30184.05
  EXPECT_EQ(v.green, 32768);
  EXPECT_EQ(v.alpha, 32768);
}

// An impulse of 1640 in a float level shows each weight of the kernel where it lands.
TEST(ReduceLevelBlock, KernelWeightsFallWhereTheTableSays) {
  OwnedBuffer b(40, 40, kPixelRGBAFloat);
  fillLevel(*b, 0, RgbaFloat{0, 0, 0, 0});
  writeRawFloat(*b, 0, 20, 20, RgbaFloat{1640, 0, 0, 0});
  reduceLevelBlock(*b, 0, levelRect(*b, 1));
  // Target x is centred on source columns 2x and 2x + 1. Column 20 belongs to the pair of target
  // 10, lies one column past the pair 18, 19 of target 9 and two before the pair 22, 23 of target
  // 11, hence 256, 64 and 4 along the row.
  const struct {
    int32_t x, y;
    float weight;
  } cases[] = {
      {10, 10, 256}, {9, 10, 64}, {11, 10, 4}, {8, 10, 0}, {9, 9, 16}, {11, 11, 0}, {10, 11, 4}, {9, 11, 1},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(readRawFloat(*b, 1, c.x, c.y).red, c.weight) << c.x << ", " << c.y;
}

TEST(ReduceLevelBlock, FloatResultsAreLimitedToZeroAnd65535) {
  OwnedBuffer b(8, 8, kPixelRGBAFloat);
  fillLevel(*b, 0, RgbaFloat{100000.0f, -3.0f, 0.5f, 1.0f});
  reduceLevelBlock(*b, 0, levelRect(*b, 1));
  const RgbaFloat v = readRawFloat(*b, 1, 2, 2);
  EXPECT_EQ(v.red, 65535.0f);
  EXPECT_EQ(v.green, 0.0f);
  // Blue lies within the limits and shows that float pixels are not brightened.
  EXPECT_FLOAT_EQ(v.blue, 0.5f);
}

// The block passed in reaches far beyond the 1 x 1 target level and is cut to it.
TEST(ReduceLevelBlock, TwoByTwoReducesWithClampedReads) {
  OwnedBuffer b(2, 2, kPixelRGBA8);
  writeRaw8(*b, 0, 0, 0, 10, 0, 0, 0);
  writeRaw8(*b, 0, 1, 0, 20, 0, 0, 0);
  writeRaw8(*b, 0, 0, 1, 30, 0, 0, 0);
  writeRaw8(*b, 0, 1, 1, 40, 0, 0, 0);
  // With edges repeated each pixel carries a quarter of the weights, 410 of 1640.
  reduceLevelBlock(*b, 0, Rect{-5, -5, 50, 50});
  EXPECT_EQ(redOf(readRaw8(*b, 1, 0, 0)), 410 * (10 + 20 + 30 + 40) / 1630);
}

// The threaded pyramid must equal reductions done in one piece on the calling thread.
TEST(BuildPyramid, ThreadedLevelsMatchWholeLevelReductions) {
  resetDispatcher(4);
  for (PixelType type : {kPixelRGBA8, kPixelRGBA16, kPixelRGBAFloat}) {
    OwnedBuffer threaded(700, 300, type), serial(700, 300, type);
    fillPattern(*threaded, 0, 7);
    fillPattern(*serial, 0, 7);
    ASSERT_EQ(buildPyramid(*threaded), kPiNoError);
    // Levels go upwards because each reduction reads the level written just before it.
    for (int32_t level = 0; level < serial->topLevel; ++level)
      reduceLevelBlock(*serial, level, levelRect(*serial, level + 1));
    // Level 0 is left out because both buffers got the same pattern there. Comparing bytes demands
    // float results that are identical, not merely close.
    for (int32_t level = 1; level <= serial->topLevel; ++level)
      for (int32_t y = 0; y < serial->height[level]; ++y)
        for (int32_t x = 0; x < serial->width[level]; ++x)
          ASSERT_EQ(std::memcmp(pixelAddress(*threaded, level, x, y), pixelAddress(*serial, level, x, y),
                                size_t(serial->bytesPerPixel)),
                    0)
              << "type " << type << " level " << level << " at " << x << ", " << y;
  }
  resetDispatcher(-1);
}

TEST(BuildPyramid, UniformLevelsBrightenLevelByLevel) {
  OwnedBuffer b(1000, 600, kPixelRGBA8);
  fillRaw8(*b, 0, 200);
  ASSERT_EQ(buildPyramid(*b), kPiNoError);
  int32_t expected = 200;
  for (int32_t level = 1; level <= b->topLevel; ++level) {
    // Truncation happens at each level, so the factor cannot be applied once for all: 200 gains 1
    // per level and reaches 210 at level 10, where a single scaling would give 212.
    expected = std::min(expected * 1640 / 1630, 255);
    EXPECT_EQ(redOf(readRaw8(*b, level, b->lastColumn[level], 0)), expected) << level;
    EXPECT_EQ(alphaOf(readRaw8(*b, level, 0, b->lastRow[level])), expected) << level;
  }
}

}  // namespace corvantix
