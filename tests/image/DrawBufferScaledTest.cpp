/*
 * Tests drawBufferScaled through a display callback that stores the map, the arguments and the
 * pixels it receives in one shared record. Source pixels carry their own column, row and level as
 * colours, so a drawn byte shows where it was read from. Each test clears the record before
 * drawing, because the call count adds up.
 */
#include <gtest/gtest.h>

#include <vector>

#include "BufferFixtures.h"
#include "image/DrawBufferScaled.h"

namespace corvantix {

namespace {
struct Drawn {
  int calls = 0;
  PiPixelMap map{};
  PiRect32 source{};
  int32_t row = 0, column = 0;
  void* context = nullptr;
  std::vector<uint8_t> bytes;
};
Drawn drawn;

PiResult recordDisplay(const PiPixelMap* map, const PiRect32* source, int32_t row, int32_t column, void* context) {
  ++drawn.calls;
  drawn.map = *map;
  drawn.source = *source;
  drawn.row = row;
  drawn.column = column;
  drawn.context = context;
  const auto* bytes = static_cast<const uint8_t*>(map->baseAddr);
  // Copies the pixels during the callback, so later checks do not depend on how long baseAddr
  // stays valid.
  drawn.bytes.assign(bytes, bytes + map->rowBytes * (map->bounds.bottom - map->bounds.top));
  return kPiNoError;
}

// Every level pixel says where it is: red = column, green = row, blue = level.
void fillPositions(ImageBuffer& b) {
  // Positions must fit in a byte: the largest buffer here is 200 x 160, so they end at 199 and
  // 159.
  for (int32_t level = 0; level <= b.topLevel; ++level)
    for (int32_t y = 0; y < b.height[level]; ++y)
      for (int32_t x = 0; x < b.width[level]; ++x) writeRaw8(b, level, x, y, x, y, level, 255);
}

const uint8_t* drawnPixel(int32_t row, int32_t column) {
  // Pixels are three interleaved bytes; with 21-byte rows, row 1, column 2 starts at byte 27.
  return &drawn.bytes[size_t(row) * size_t(drawn.map.rowBytes) + size_t(column) * 3];
}
}  // namespace

TEST(DrawBufferScaled, StepFourReadsLevelTwoOnePixelPerOutputPixel) {
  OwnedBuffer b(200, 160, kPixelRGBA8);
  fillPositions(*b);
  drawn = Drawn{};
  int context = 0;
  // The rectangle is 5 rows by 7 columns, hence rows of 21 bytes. Offsets 40 and 8 divided by the
  // step of 4 start the reading at column 10, row 2 of level 2.
  drawBufferScaled(&context, recordDisplay, Rect{10, 20, 15, 27}, *b, 40, 8, 4);
  ASSERT_EQ(drawn.calls, 1);
  EXPECT_EQ(drawn.context, &context);
  EXPECT_EQ(drawn.row, 10);
  EXPECT_EQ(drawn.column, 20);
  EXPECT_EQ(drawn.map.version, 1);
  EXPECT_EQ(drawn.map.imageMode, kPiModeRgb);
  EXPECT_EQ(drawn.map.rowBytes, 21);
  EXPECT_EQ(drawn.map.colBytes, 3);
  EXPECT_EQ(drawn.map.planeBytes, 1);
  EXPECT_EQ(drawn.map.bounds.bottom, 5);
  EXPECT_EQ(drawn.map.bounds.right, 7);
  EXPECT_EQ(drawn.source.bottom, 5);
  EXPECT_EQ(drawn.source.right, 7);
  for (int32_t r = 0; r < 5; ++r)
    for (int32_t c = 0; c < 7; ++c) {
      const uint8_t* p = drawnPixel(r, c);
      EXPECT_EQ(p[0], 10 + c);
      EXPECT_EQ(p[1], 2 + r);
      EXPECT_EQ(p[2], 2);
    }
}

TEST(DrawBufferScaled, StepThreeReadsLevelOneAdvancingOneAndAHalf) {
  OwnedBuffer b(200, 160, kPixelRGBA8);
  fillPositions(*b);
  drawn = Drawn{};
  // Level 1 is already halved, so a step of 3 moves 1.5 of its pixels: output column 3 lands on
  // 4.5 and reads 4.
  drawBufferScaled(nullptr, recordDisplay, Rect{0, 0, 1, 5}, *b, 0, 0, 3);
  ASSERT_EQ(drawn.calls, 1);
  const int32_t columns[] = {0, 1, 3, 4, 6};  // floor(1.5 c)
  for (int32_t c = 0; c < 5; ++c) {
    EXPECT_EQ(drawnPixel(0, c)[0], columns[c]) << c;
    EXPECT_EQ(drawnPixel(0, c)[2], 1);
  }
}

TEST(DrawBufferScaled, ReadsPastTheLevelRepeatTheEdge) {
  OwnedBuffer b(16, 16, kPixelRGBA8);
  fillPositions(*b);
  drawn = Drawn{};
  drawBufferScaled(nullptr, recordDisplay, Rect{0, 0, 2, 40}, *b, 0, 0, 1);
  ASSERT_EQ(drawn.calls, 1);
  // Output column 39 lies past the last source column, 15, and must show that column.
  EXPECT_EQ(drawnPixel(1, 39)[0], 15);
}

TEST(DrawBufferScaled, DrawsNothingWithoutDisplayOrTiles) {
  ImageBuffer empty;
  initImageBuffer(empty);
  drawn = Drawn{};
  drawBufferScaled(nullptr, recordDisplay, Rect{0, 0, 10, 10}, empty, 0, 0, 1);
  OwnedBuffer b(16, 16, kPixelRGBA8);
  drawBufferScaled(nullptr, nullptr, Rect{0, 0, 10, 10}, *b, 0, 0, 1);
  // Covers both draws: the first has a callback but an empty buffer, the second has pixels but
  // must return without calling through the null pointer.
  EXPECT_EQ(drawn.calls, 0);
}

}  // namespace corvantix
