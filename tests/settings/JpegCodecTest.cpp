/*
 * Compresses synthetic pictures to JPEG and checks both the bytes of the stream and the pixels
 * that come back. The header tests split the stream into segments with a separate parser, so they
 * do not rely on the decoder under test. The other tests cover output buffers that are too small,
 * targets smaller than the picture, damaged streams, and encoding from and decoding to image
 * buffers of other pixel formats. Filler bytes around or inside the targets reveal stray writes.
 */
#include <algorithm>
#include <cstring>

#include "JpegTestSupport.h"
#include "SettingsTestSupport.h"
#include "settings/JpegCodec.h"
#include "settings/JpegImage.h"
#include "settings/MakerInfo.h"
#include "settings/PictureMetadata.h"

namespace corvantix {

namespace {

// Red grows to the right and green falls downwards, so a pixel's colour tells its position: (63,
// 31) is 103, 169, 90. Both repeat after 128 pixels, so a picture up to that size has no sharp
// step.
std::vector<uint8_t> gradientRgb(int width, int height) {
  std::vector<uint8_t> rgb(std::size_t(width) * std::size_t(height) * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
      p[0] = uint8_t(40 + x % 128), p[1] = uint8_t(200 - y % 128), p[2] = 90;
    }
  return rgb;
}

std::vector<uint8_t> compress(const std::vector<uint8_t>& rgb, int width, int height,
                              const JpegSegments& segments = {}) {
  std::vector<uint8_t> out(std::size_t(width) * std::size_t(height) * 6);
  // The call runs before the resize, so it sees the full buffer of six bytes per pixel, and its
  // result then cuts the vector to the bytes written. A failure returning 0 gives an empty vector,
  // in which jpegSegments finds nothing.
  out.resize(compressJpeg(rgb.data(), width, height, 80, segments, out.data(), out.size()));
  return out;
}

const KeywordList kNoKeywords{};
constexpr CalendarDate kSomeDay{2026, 3, 7};

}  // namespace

TEST(JpegCodec, WritesCommentExifAndIptcBeforeTheImage) {
  const std::vector<uint8_t> exif = exifJpegBlock(), iptc = iptcJpegBlock(kNoKeywords, kSomeDay);
  const std::vector<uint8_t> jpeg =
      compress(gradientRgb(128, 128), 128, 128, JpegSegments{exif.data(), exif.size(), iptc.data(), iptc.size()});
  const std::vector<JpegSegment> segments = jpegSegments(jpeg);
  ASSERT_GE(segments.size(), 6u);
  EXPECT_EQ(segments[0].marker, 0xD8);
  EXPECT_EQ(segments[1].marker, 0xE0);  // JFIF
  // Five bytes, so that the zero ending the identifier is compared too.
  EXPECT_EQ(std::memcmp(segments[1].payload.data(), "JFIF", 5), 0);
  EXPECT_EQ(segments[2].marker, 0xFE);
  // The extra byte is the string's terminating zero, which the comment segment must contain.
  std::vector<uint8_t> comment(kMakerWebsite, kMakerWebsite + std::strlen(kMakerWebsite) + 1);
  EXPECT_EQ(segments[2].payload, comment);
  EXPECT_EQ(segments[3].marker, 0xE1);
  EXPECT_EQ(segments[3].payload, exif);
  EXPECT_EQ(segments[4].marker, 0xED);
  EXPECT_EQ(segments[4].payload, iptc);
  // The parser stops after the start of scan, so the tables and the frame header lie between the
  // fifth segment and this one.
  EXPECT_EQ(segments.back().marker, 0xDA);
}

TEST(JpegCodec, UsesTheProgramsTablesAndFullResolutionChroma) {
  // Both tables are written here row by row, whereas the stream stores them in zig-zag order.
  const int luminance[64] = {2,  2,  2,  2,  3, 4, 5, 6, 2,  2,  2,  2,  3, 4, 5, 6,  2,  2,  2,  2, 4, 5,
                             7,  9,  2,  2,  2, 4, 5, 7, 9,  12, 3,  3,  4, 5, 8, 13, 12, 12, 4,  4, 5, 7,
                             13, 12, 12, 12, 5, 5, 7, 9, 12, 12, 12, 12, 6, 6, 9, 12, 12, 12, 12, 12};
  const int chrominance[64] = {3,  3,  5,  9,  10, 15, 15, 15, 3,  4,  6,  13, 14, 12, 12, 12, 5,  6,  9,  14, 12, 12,
                               12, 12, 9,  13, 14, 12, 12, 12, 12, 12, 10, 14, 12, 12, 12, 12, 12, 12, 15, 12, 12, 12,
                               12, 12, 12, 12, 15, 12, 12, 12, 12, 12, 12, 12, 15, 12, 12, 12, 12, 12, 12, 12};
  const std::vector<int> zigzag = zigzagPositions();
  std::vector<std::vector<int>> tables(2);
  bool sawFrame = false;
  for (const JpegSegment& s : jpegSegments(compress(gradientRgb(40, 24), 40, 24))) {
    if (s.marker == 0xDB) {
      // One segment may hold several tables of 65 bytes, an id byte and 64 entries, so the loop
      // takes as many as fit.
      for (std::size_t at = 0; at + 65 <= s.payload.size(); at += 65) {
        const int precisionAndId = s.payload[at];
        // Fatal, since the value is used as an index into the two tables.
        ASSERT_LT(precisionAndId, 2);  // 8-bit entries, tables 0 and 1
        tables[std::size_t(precisionAndId)].assign(s.payload.begin() + std::ptrdiff_t(at + 1),
                                                   s.payload.begin() + std::ptrdiff_t(at + 65));
      }
    }
    if (s.marker == 0xC0 || s.marker == 0xC1 || s.marker == 0xC2) {
      sawFrame = true;
      EXPECT_EQ(s.payload[0], 8);
      // Sizes are stored high byte first, height before width. The unequal sides of 40 and 24
      // would expose an exchange.
      EXPECT_EQ(s.payload[1] << 8 | s.payload[2], 24);
      EXPECT_EQ(s.payload[3] << 8 | s.payload[4], 40);
      ASSERT_EQ(s.payload[5], 3);
      // Each component takes three bytes from offset 6, and the middle one holds its sampling
      // factors: offsets 7, 10 and 13. The value 0x11 means one by one, so no component is
      // reduced.
      for (int c = 0; c < 3; ++c) EXPECT_EQ(s.payload[std::size_t(6 + 3 * c + 1)], 0x11) << "component " << c;
    }
  }
  // Without this, a stream with no frame header would skip the checks above and pass.
  EXPECT_TRUE(sawFrame);
  ASSERT_EQ(tables[0].size(), 64u);
  ASSERT_EQ(tables[1].size(), 64u);
  for (int i = 0; i < 64; ++i) {
    // For example, row 0, column 3 is seventh in zig-zag order, so entry 6 of the second table
    // must be 9.
    EXPECT_EQ(tables[0][std::size_t(zigzag[std::size_t(i)])], luminance[i]) << i;
    EXPECT_EQ(tables[1][std::size_t(zigzag[std::size_t(i)])], chrominance[i]) << i;
  }
}

TEST(JpegCodec, ATooSmallBufferFailsWithoutWritingPastIt) {
  const std::vector<uint8_t> rgb = gradientRgb(64, 64);
  std::vector<uint8_t> out(600, 0xA5);
  // The encoder is told of 500 bytes although 600 exist, so an overrun lands in the last 100,
  // where the loop below finds it.
  EXPECT_EQ(compressJpeg(rgb.data(), 64, 64, 80, {}, out.data(), 500), 0u);
  for (std::size_t i = 500; i < out.size(); ++i) ASSERT_EQ(out[i], 0xA5) << i;
}

TEST(JpegCodec, RoundTripStaysWithinTheQualityError) {
  const std::vector<uint8_t> rgb = gradientRgb(128, 128);
  const std::vector<uint8_t> jpeg = compress(rgb, 128, 128);
  std::vector<uint8_t> rgba(128 * 128 * 4);
  const JpegDecodeResult result = decompressJpeg(jpeg.data(), jpeg.size(), {rgba.data(), 128, 128});
  EXPECT_TRUE(result.complete);
  EXPECT_EQ(result.rows, 128);
  EXPECT_EQ(result.columns, 128);
  int worst = 0;
  for (std::size_t i = 0; i < 128 * 128; ++i) {
    for (std::size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(rgba[i * 4 + c]) - int(rgb[i * 3 + c])));
    ASSERT_EQ(rgba[i * 4 + 3], 255);
  }
  // The largest table step is 15 and colour is kept at full resolution: a smooth picture
  // comes back within a few levels.
  EXPECT_LE(worst, 6);
}

TEST(JpegCodec, ALargerStreamIsClippedToTheTarget) {
  const std::vector<uint8_t> jpeg = compress(gradientRgb(200, 150), 200, 150);
  // The 16 bytes beyond the 64 × 32 target act as a guard against rows or columns that are not
  // clipped.
  std::vector<uint8_t> rgba(64 * 32 * 4 + 16, 0xA5);
  const JpegDecodeResult result = decompressJpeg(jpeg.data(), jpeg.size(), {rgba.data(), 64, 32});
  EXPECT_EQ(result.columns, 64);
  EXPECT_EQ(result.rows, 32);
  for (std::size_t i = 64 * 32 * 4; i < rgba.size(); ++i) ASSERT_EQ(rgba[i], 0xA5);
  // Red depends on the column alone, so the last pixel kept must be near 40 + 63 = 103.
  EXPECT_NEAR(rgba[(31 * 64 + 63) * 4], 40 + 63, 6);
}

TEST(JpegCodec, BadStreamsStopWithoutTouchingTheTarget) {
  std::vector<uint8_t> valid = compress(gradientRgb(16, 16), 16, 16);
  std::vector<uint8_t> huge = valid;  // a frame header that claims 65000 × 65000 pixels
  // A progressive frame would have another marker, and the search below for a baseline one would
  // miss it.
  for (const JpegSegment& s : jpegSegments(valid)) ASSERT_NE(s.marker, 0xC2);
  const uint8_t frameMarker[] = {0xFF, 0xC0};
  const auto sof = std::search(huge.begin(), huge.end(), std::begin(frameMarker), std::end(frameMarker));
  ASSERT_NE(sof, huge.end());
  // After the marker come two length bytes and the precision, so the height is at 5 and 6 and the
  // width at 7 and 8. 0xFDE8 is 65000.
  sof[5] = sof[7] = 0xFD, sof[6] = sof[8] = 0xE8;
  const std::vector<std::vector<uint8_t>> streams = {
      {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'},
      {0xFF, 0xD8},
      std::vector<uint8_t>(valid.begin(), valid.begin() + 40),
      huge,
  };
  for (const auto& stream : streams) {
    std::vector<uint8_t> rgba(16 * 16 * 4, 0x5A);
    const JpegDecodeResult result = decompressJpeg(stream.data(), stream.size(), {rgba.data(), 16, 16});
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.rows, 0);
    // Comparing the whole target shows that a rejected stream wrote no pixel, not even a black
    // one.
    EXPECT_EQ(rgba, std::vector<uint8_t>(16 * 16 * 4, 0x5A));
  }
}

TEST(JpegImage, EncodesAtLeastSixteenPixelsAndClampsNormalisedValues) {
  OwnedBuffer image(8, 4, kPixelRGBAFloat);
  ASSERT_NE(image.buffer, nullptr);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 8; ++x) writeRawFloat(*image, 0, x, y, RgbaFloat{2.0f, -1.0f, 0.5f, 1.0f});
  std::vector<uint8_t> out(16 * 16 * 6);
  out.resize(encodeJpeg(*image, Rect{0, 0, 4, 8}, 80, out.data(), out.size(), {}));
  ASSERT_FALSE(out.empty());
  for (const JpegSegment& s : jpegSegments(out))
    if (s.marker == 0xC0) {
      EXPECT_EQ(s.payload[1] << 8 | s.payload[2], 16);
      EXPECT_EQ(s.payload[3] << 8 | s.payload[4], 16);
    }

  OwnedBuffer back(16, 16, kPixelRGBA16);
  ASSERT_NE(back.buffer, nullptr);
  const JpegDecodeResult result = decodeJpeg(out.data(), out.size(), *back);
  EXPECT_TRUE(result.complete);
  const Rgba16 corner = readRaw16(*back, 0, 15, 15);  // beyond the source: its edge repeated
  // The tolerance is three 8-bit levels on the scale to 32768, which is 385.
  EXPECT_NEAR(corner.red, 32768, 32768 * 3 / 255);
  EXPECT_NEAR(corner.green, 0, 32768 * 3 / 255);
  EXPECT_NEAR(corner.blue, 127 * 32768 / 255, 32768 * 3 / 255);
  // JPEG stores no alpha, so the decoder has to fill in full opacity.
  EXPECT_EQ(corner.alpha, 32768);
}

}  // namespace corvantix
