// Our pictures as other programs see them: djpeg decodes them, exiftool reads their tags.
#include <cstdio>
#include <sstream>

#include "SettingsTestSupport.h"
#include "settings/JpegImage.h"
#include "settings/MakerInfo.h"
#include "settings/PictureMetadata.h"
#include "support/RunCommand.h"

namespace corvantix {

namespace {

class RealReaders : public ScratchFolderTest {
 protected:
  // A 128 × 128 gradient with the catalog's Exif block and an IPTC block with keywords.
  std::string writePicture() {
    // Red runs 40 to 167, green 200 down to 73 and blue stays 90, so a decoded pixel can be
    // checked from its coordinates alone.
    OwnedBuffer image(128, 128);
    paintGradient(*image);
    KeywordList keywords{};
    addKeyword(keywords, "eclipse");
    addKeyword(keywords, "high dynamic range");
    const std::vector<uint8_t> exif = exifJpegBlock();
    const std::vector<uint8_t> iptc = iptcJpegBlock(keywords, CalendarDate{2026, 12, 18});
    // The buffer is twice the 49152 bytes of the raw RGB picture. encodeJpeg gets the full size as
    // its limit, and its result then cuts the vector to the length of the stream.
    std::vector<uint8_t> jpeg(128 * 128 * 6);
    jpeg.resize(encodeJpeg(*image, Rect{0, 0, 128, 128}, 80, jpeg.data(), jpeg.size(),
                           JpegSegments{exif.data(), exif.size(), iptc.data(), iptc.size()}));
    std::string file = path("picture.jpg");
    writeFileBytes(file, jpeg);
    return file;
  }
};

}  // namespace

TEST_F(RealReaders, DjpegDecodesOurPicture) {
  const std::string picture = writePicture();
  int status = 0;
  const std::string output = runCommand("djpeg -outfile '" + path("picture.ppm") + "' '" + picture + "'", status);
  ASSERT_EQ(status, 0) << output;
  const std::vector<uint8_t> ppm = fileBytes(path("picture.ppm"));
  const std::string header = "P6\n128 128\n255\n";
  // This comes before the header and the pixel are looked at, because both are reached by offset:
  // 15 header bytes plus 49152 pixel bytes make 49167.
  ASSERT_EQ(ppm.size(), header.size() + 128 * 128 * 3);
  ASSERT_EQ(std::string(ppm.begin(), ppm.begin() + std::ptrdiff_t(header.size())), header);
  // Three bytes per pixel, row by row: (100 * 128 + 30) * 3 = 38490 bytes past the header.
  const uint8_t* pixel = ppm.data() + header.size() + (100 * 128 + 30) * 3;  // (30, 100)
  // The margin of 6 allows for the JPEG loss; the painted pixel is 70, 100, 90.
  EXPECT_NEAR(pixel[0], 40 + 30, 6);
  EXPECT_NEAR(pixel[1], 200 - 100, 6);
  EXPECT_NEAR(pixel[2], 90, 6);
}

TEST_F(RealReaders, ExiftoolReadsCommentSoftwareAndIptc) {
  const std::string picture = writePicture();
  int status = 0;
  const std::string output = runCommand(
      "exiftool -S -Comment -Software -Caption-Abstract -Source -DateCreated -Keywords '" + picture + "'", status);
  ASSERT_EQ(status, 0) << output;
  // The line break is part of the searched text, so a value with anything after it fails.
  EXPECT_NE(output.find(std::string("Comment: ") + kMakerWebsite + "\n"), std::string::npos) << output;
  EXPECT_NE(output.find("Software: Corvantix\n"), std::string::npos) << output;
  EXPECT_NE(output.find("Caption-Abstract: Made with Corvantix\n"), std::string::npos) << output;
  EXPECT_NE(output.find(std::string("Source: ") + kMakerWebsite + "\n"), std::string::npos) << output;
  EXPECT_NE(output.find("DateCreated: 2026:12:18\n"), std::string::npos) << output;
  // writePicture adds just the last two keywords; the first one has to come from iptcJpegBlock.
  EXPECT_NE(output.find("Keywords: Corvantix, eclipse, high dynamic range\n"), std::string::npos) << output;
}

TEST_F(RealReaders, AGrayStreamDecodesIntoAllThreeChannels) {
  std::string pgm = "P5\n16 16\n255\n";
  // Pixel (x, y) holds y * 16 + x, so (3, 2) is 35 and the 256 pixels cover all gray values. The
  // cast to char may turn values above 127 negative, and the copy into uint8_t below restores
  // them.
  for (int i = 0; i < 256; ++i) pgm += char(i);
  writeFileBytes(path("gray.pgm"), std::vector<uint8_t>(pgm.begin(), pgm.end()));
  int status = 0;
  // Quality 100 keeps the loss small enough for the margin of 3 further down.
  const std::string output = runCommand(
      "cjpeg -grayscale -quality 100 -outfile '" + path("gray.jpg") + "' '" + path("gray.pgm") + "'", status);
  ASSERT_EQ(status, 0) << output;
  const std::vector<uint8_t> jpeg = fileBytes(path("gray.jpg"));
  OwnedBuffer image(16, 16);
  const JpegDecodeResult result = decodeJpeg(jpeg.data(), jpeg.size(), *image);
  EXPECT_TRUE(result.complete);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      const uint32_t word = readRaw8(*image, 0, x, y);
      // The channels must match exactly, since one decoded gray value is spread over all three;
      // just the value itself has a margin.
      ASSERT_EQ(redOf(word), greenOf(word));
      ASSERT_EQ(redOf(word), blueOf(word));
      ASSERT_NEAR(redOf(word), y * 16 + x, 3);
      ASSERT_EQ(alphaOf(word), 255);
    }
}

}  // namespace corvantix
