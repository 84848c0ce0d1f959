/*
 * Checks the ways a square thumbnail gets its pixels: the placeholder gradient, a planar 8-bit
 * copy of an image, or another buffer through resampling. Most colour checks allow a difference of
 * 1, since resampled values are truncated to whole steps.
 */
#include <gtest/gtest.h>

#include <vector>

#include "BufferFixtures.h"
#include "image/Pyramid.h"
#include "image/Thumbnail.h"

namespace corvantix {

TEST(Thumbnail, PlaceholderIsAGrayGradientFromTopToBottom) {
  OwnedBuffer t(kThumbnailSize, kThumbnailSize, kPixelRGBA8);
  fillThumbnailPlaceholder(*t);
  EXPECT_EQ(readRaw8(*t, 0, 0, 0), packRgba8(255, 255, 255, 255));
  EXPECT_EQ(readRaw8(*t, 0, 127, 127), packRgba8(128, 128, 128, 255));
  // Gray is 255 minus the row, whatever the column: row 55 gives 200.
  EXPECT_EQ(readRaw8(*t, 0, 60, 55), packRgba8(200, 200, 200, 255));
}

// A 300 x 200 RGB copy whose outer 50 columns on each side are black: the centred
// 200 x 200 square is uniform, so the thumbnail must be too.
TEST(Thumbnail, BuiltFromTheCentredSquareOfTheSourceCopy) {
  const int32_t width = 300, height = 200, planeSize = width * height;
  std::vector<uint8_t> planes(size_t(3 * planeSize), 0);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 50; x < 250; ++x) {
      // The planes follow one another planeSize bytes apart, in the order red, green, blue.
      planes[size_t(y) * size_t(width) + size_t(x)] = 200;
      planes[size_t(planeSize) + size_t(y) * size_t(width) + size_t(x)] = 100;
      planes[2 * size_t(planeSize) + size_t(y) * size_t(width) + size_t(x)] = 20;
    }
  OwnedBuffer t(kThumbnailSize, kThumbnailSize, kPixelRGBA8);
  ASSERT_EQ(buildThumbnailFromImage(*t, PlanarImage8{planes.data(), width, height, 3, planeSize}), kPiNoError);
  // The first and last points lie at the left and right edges, where a square taken off centre
  // would let the black columns in.
  for (int32_t p : {0, 64, 127}) {
    const uint32_t word = readRaw8(*t, 0, p, 127 - p);
    EXPECT_NEAR(redOf(word), 200, 1) << p;
    EXPECT_NEAR(greenOf(word), 100, 1) << p;
    EXPECT_NEAR(blueOf(word), 20, 1) << p;
    // The copy has no alpha plane, so the thumbnail's alpha is filled in as opaque.
    EXPECT_EQ(alphaOf(word), 255);
  }
}

TEST(Thumbnail, GrayCopyGivesEqualChannelsAndAnEmptyCopyLeavesThePlaceholder) {
  std::vector<uint8_t> gray(64 * 64, 90);
  OwnedBuffer t(kThumbnailSize, kThumbnailSize, kPixelRGBA8);
  ASSERT_EQ(buildThumbnailFromImage(*t, PlanarImage8{gray.data(), 64, 64, 1, 64 * 64}), kPiNoError);
  const uint32_t word = readRaw8(*t, 0, 30, 90);
  EXPECT_NEAR(redOf(word), 90, 1);
  EXPECT_EQ(redOf(word), greenOf(word));
  EXPECT_EQ(redOf(word), blueOf(word));

  // The gray image is still in the buffer, so reading 128 in row 127 shows that an empty copy
  // writes the placeholder afresh and still counts as success.
  ASSERT_EQ(buildThumbnailFromImage(*t, PlanarImage8{nullptr, 0, 0, 3, 0}), kPiNoError);
  EXPECT_EQ(readRaw8(*t, 0, 5, 127), packRgba8(128, 128, 128, 255));
}

TEST(Thumbnail, CopiesOutAndInThroughResampling) {
  OwnedBuffer t(kThumbnailSize, kThumbnailSize, kPixelRGBA8), small(64, 64, kPixelRGBA16);
  fillLevel(*t, 0, RgbaFloat{1, 0, 0, 1});
  // A reducing resample reads levels above 0 as well, so they are built before copying out.
  ASSERT_EQ(buildPyramid(*t), kPiNoError);
  ASSERT_EQ(copyThumbnailOut(*t, *small), kPiNoError);
  EXPECT_NEAR(readRaw16(*small, 0, 10, 10).red, 32768, 1);
  EXPECT_EQ(readRaw16(*small, 0, 10, 10).green, 0);
  // Enlarging samples only level 0, so the small buffer needs no pyramid.
  fillLevel(*small, 0, RgbaFloat{0, 0, 1, 1});
  ASSERT_EQ(copyThumbnailIn(*t, *small), kPiNoError);
  EXPECT_EQ(redOf(readRaw8(*t, 0, 100, 100)), 0);
  EXPECT_NEAR(blueOf(readRaw8(*t, 0, 100, 100)), 255, 1);
}

}  // namespace corvantix
