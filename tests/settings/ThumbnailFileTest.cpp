/*
 * Checks the thumbnail section behind the settings values: four integers for kind, width, height
 * and byte count, followed by a JPEG. The tests join real values to a section built by hand, read
 * the result, and look at three things that the reader may or may not have touched: the values,
 * the reported size and the pixels. Each starts with a recognisable mark in the fixture, so that
 * "left alone" can be told from "written". A damaged section must never cost the user the values
 * before it.
 */
#include <cstring>

#include "SettingsTestSupport.h"
#include "settings/ExactCentre.h"
#include "settings/SettingsFile.h"
#include "settings/ThumbnailSection.h"

namespace corvantix {

namespace {

class ThumbnailFile : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    // Stops the test here, since fill would otherwise go through a null buffer.
    ASSERT_NE(thumbnail.buffer, nullptr);
    fill(*thumbnail, 1, 2, 3);
  }

  static void fill(ImageBuffer& image, int r, int g, int b) {
    for (int32_t y = 0; y < 128; ++y)
      for (int32_t x = 0; x < 128; ++x) writeRaw8(image, 0, x, y, r, g, b, 255);
  }

  ThumbnailTarget target() { return {thumbnail.buffer, &loadedWidth, &loadedHeight}; }

  // The values of the default settings, then a thumbnail section built by hand.
  std::vector<uint8_t> fileWithSection(const std::vector<uint8_t>& section) {
    std::vector<uint8_t> bytes = settingsFileBytes(settingsInFile, nullptr);
    // 240 bytes are the version and the 59 values. This drops the thumbnail kind and the exact
    // centre block, so the given section starts exactly where the reader looks for the kind.
    bytes.resize(240);
    append(bytes, section);
    return bytes;
  }

  std::vector<uint8_t> jpegOfGradient() {
    OwnedBuffer picture(128, 128);
    paintGradient(*picture);
    const std::string name = path("with-thumbnail.r4u");
    // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns one.
    EXPECT_EQ(writeSettingsFile(name.c_str(), LinkPolicy::follow, settingsInFile, picture.buffer), 0);
    const std::vector<uint8_t> written = fileBytes(name);
    // The JPEG starts after 240 bytes of values and 16 of section header, and ends before the
    // exact centre block.
    return std::vector<uint8_t>(written.begin() + 256, written.end() - kExactCentreBytes);
  }

  // The result is true when something was drawn into the thumbnail, be it the picture or the
  // placeholder.
  bool read(const std::vector<uint8_t>& bytes, SettingsReadMode mode = kReadSettingsValues) {
    return readSettingsBytes(bytes, mode, settings, target());
  }

  // The placeholder is gray, with 255 - y in row y, give or take one. Row 64, for example, is 191.
  static bool isRamp(const ImageBuffer& image, int32_t y) {
    for (int32_t x = 0; x < 128; ++x) {
      const uint32_t word = readRaw8(image, 0, x, y);
      if (redOf(word) != greenOf(word) || redOf(word) != blueOf(word) || std::abs(redOf(word) - (255 - y)) > 1)
        return false;
    }
    return true;
  }

  OwnedBuffer thumbnail{128, 128};
  // No size is ever stored as -7, so finding it afterwards means the reader did not get as far as
  // the size.
  int32_t loadedWidth = -7, loadedHeight = -7;
  SettingsRecord settingsInFile = [] {
    SettingsRecord s = defaultSettings();
    s.spikeCount = 77;
    return s;
  }();
  SettingsRecord settings = defaultSettings();
};

}  // namespace

TEST_F(ThumbnailFile, ThumbnailRoundTripsWithinTheQualityError) {
  OwnedBuffer picture(128, 128);
  paintGradient(*picture);
  const std::string name = path("preset.r4u");
  ASSERT_EQ(writeSettingsFile(name.c_str(), LinkPolicy::follow, settingsInFile, picture.buffer), 0);
  const std::vector<uint8_t> bytes = fileBytes(name);
  ASSERT_GT(bytes.size(), 260u);
  EXPECT_EQ(intAt(bytes, 60), 1);
  EXPECT_EQ(intAt(bytes, 61), 128);
  EXPECT_EQ(intAt(bytes, 62), 128);
  // The byte count covers the JPEG alone, without the header before it or the exact centre block
  // behind it.
  EXPECT_EQ(std::size_t(intAt(bytes, 63)), bytes.size() - 256 - kExactCentreBytes);

  bool loaded = false;
  ASSERT_EQ(readSettingsFile(name.c_str(), LinkPolicy::follow, kReadSettingsValues, settings, target(), &loaded), 0);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(settings.spikeCount, 77);
  EXPECT_EQ(loadedWidth, 128);
  EXPECT_EQ(loadedHeight, 128);
  int worst = 0;
  for (int32_t y = 0; y < 128; ++y)
    for (int32_t x = 0; x < 128; ++x) {
      const uint32_t got = readRaw8(*thumbnail, 0, x, y), want = readRaw8(*picture, 0, x, y);
      // Keeps the largest error of any channel at any pixel, so one bad pixel is enough to fail,
      // where an average would hide it.
      worst = std::max({worst, std::abs(redOf(got) - redOf(want)), std::abs(greenOf(got) - greenOf(want)),
                        std::abs(blueOf(got) - blueOf(want))});
    }
  EXPECT_LE(worst, 6);
}

TEST_F(ThumbnailFile, HeaderSizesAreClamped) {
  const std::vector<uint8_t> jpeg = jpegOfGradient();
  // A width of 500 is lowered to 128 and a height of -1 raised to 0. The clamped size is reported
  // even though nothing is drawn.
  std::vector<uint8_t> section = bigEndian({1, 500, -1, int32_t(jpeg.size())});
  append(section, jpeg);
  EXPECT_FALSE(read(fileWithSection(section)));  // nothing to decode into at height 0
  EXPECT_EQ(loadedWidth, 128);
  EXPECT_EQ(loadedHeight, 0);
  EXPECT_EQ(settings.spikeCount, 77);
}

TEST_F(ThumbnailFile, SectionsThatCannotBeLoadedAreSkipped) {
  const std::vector<uint8_t> jpeg = jpegOfGradient();
  const int32_t size = int32_t(jpeg.size());
  struct Case {
    const char* what;
    std::vector<int32_t> header;
    std::size_t bytesPresent;
  };
  // Each case spoils one thing in a section that would otherwise load. The counts over the limit
  // and below zero must be turned down on their own account, before any bytes are taken by them.
  const Case cases[] = {
      {"unknown kind", {2, 128, 128, size}, jpeg.size()},
      {"negative count", {1, 128, 128, -4}, jpeg.size()},
      {"count above the limit", {1, 128, 128, kMaxThumbnailBytes + 1}, jpeg.size()},
      {"huge count", {1, 128, 128, 0x7FFFFFFF}, jpeg.size()},
      {"bytes cut short", {1, 128, 128, size}, jpeg.size() / 2},
      {"header cut short", {1, 128}, 0},
      {"no thumbnail", {0, 128, 128, size}, jpeg.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> section;
    for (int32_t v : c.header) append(section, bigEndian({v}));
    section.insert(section.end(), jpeg.begin(), jpeg.begin() + std::ptrdiff_t(c.bytesPresent));
    // Reset for each case, so that 77 must come from this read. The thumbnail needs no reset, as
    // no case may draw on it.
    settings = defaultSettings();
    EXPECT_FALSE(read(fileWithSection(section)));
    EXPECT_EQ(settings.spikeCount, 77);
    EXPECT_EQ(readRaw8(*thumbnail, 0, 64, 64), packRgba8(1, 2, 3, 255));
  }
}

TEST_F(ThumbnailFile, NegativeKindIsReadAsJpeg) {
  const std::vector<uint8_t> jpeg = jpegOfGradient();
  std::vector<uint8_t> section = bigEndian({-3, 128, 128, int32_t(jpeg.size())});
  append(section, jpeg);
  EXPECT_TRUE(read(fileWithSection(section)));
  EXPECT_NEAR(redOf(readRaw8(*thumbnail, 0, 100, 0)), 140, 6);
}

TEST_F(ThumbnailFile, AStreamThatIsNoJpegGivesThePlaceholder) {
  // The count of 12 is correct, so the section itself is accepted and only the decoding fails.
  // That still returns true, because the placeholder has been drawn.
  std::vector<uint8_t> section = bigEndian({1, 128, 128, 12});
  append(section, std::vector<uint8_t>(12, 0x33));
  EXPECT_TRUE(read(fileWithSection(section)));
  for (int32_t y : {0, 64, 127}) EXPECT_TRUE(isRamp(*thumbnail, y)) << y;
}

TEST_F(ThumbnailFile, AJpegCutInHalfLeavesThePlaceholderBelowWhereItStopped) {
  const std::vector<uint8_t> jpeg = jpegOfGradient();
  const std::size_t half = jpeg.size() / 2;
  // The header gives the halved length, so the section is complete and the JPEG inside it ends
  // early. Had the full length stayed, the section would be skipped, as in the case "bytes cut
  // short".
  std::vector<uint8_t> section = bigEndian({1, 128, 128, int32_t(half)});
  section.insert(section.end(), jpeg.begin(), jpeg.begin() + std::ptrdiff_t(half));
  EXPECT_TRUE(read(fileWithSection(section)));
  // The top rows are the picture (not gray), the bottom ones the placeholder ramp.
  const uint32_t top = readRaw8(*thumbnail, 0, 100, 2);
  EXPECT_NEAR(redOf(top), 140, 6);
  EXPECT_NEAR(greenOf(top), 198, 6);
  // The last 16 rows lie well past the point where half the data ends, so nothing of the picture
  // may show there.
  for (int32_t y = 112; y < 128; ++y) EXPECT_TRUE(isRamp(*thumbnail, y)) << y;
}

TEST_F(ThumbnailFile, ThumbnailOnlyModeLoadsThePictureAndNoValues) {
  const std::vector<uint8_t> jpeg = jpegOfGradient();
  std::vector<uint8_t> section = bigEndian({1, 128, 128, int32_t(jpeg.size())});
  append(section, jpeg);
  // The values are skipped but not ignored altogether: the reader has to pass over them to find
  // the section.
  EXPECT_TRUE(read(fileWithSection(section), kReadThumbnailOnly));
  EXPECT_EQ(settings.spikeCount, defaultSettings().spikeCount);
  EXPECT_NEAR(redOf(readRaw8(*thumbnail, 0, 100, 0)), 140, 6);
}

TEST_F(ThumbnailFile, WithoutAThumbnailBufferOnlyValuesAreRead) {
  const std::vector<uint8_t> jpeg = jpegOfGradient();
  std::vector<uint8_t> section = bigEndian({1, 128, 128, int32_t(jpeg.size())});
  append(section, jpeg);
  // The size is still reported without a buffer, but the result is false because no picture was
  // drawn.
  EXPECT_FALSE(readSettingsBytes(fileWithSection(section), kReadSettingsValues, settings,
                                 {nullptr, &loadedWidth, &loadedHeight}));
  EXPECT_EQ(settings.spikeCount, 77);
  EXPECT_EQ(loadedWidth, 128);
}

TEST_F(ThumbnailFile, MissingFilesReport99AndChangeNothing) {
  // The folder absent is never created, so writing fails as well as reading.
  const std::string name = path("absent/preset.r4u");
  EXPECT_EQ(writeSettingsFile(name.c_str(), LinkPolicy::follow, settingsInFile, nullptr), kSettingsFileNotOpened);
  const SettingsRecord before = settings;
  EXPECT_EQ(readSettingsFile(name.c_str(), LinkPolicy::follow, kReadSettingsValues, settings, target()),
            kSettingsFileNotOpened);
  EXPECT_EQ(std::memcmp(&settings, &before, sizeof settings), 0);
  EXPECT_EQ(loadedWidth, -7);
}

TEST_F(ThumbnailFile, RewritingAFileCutsItsOldTail) {
  OwnedBuffer picture(128, 128);
  paintGradient(*picture);
  const std::string name = path("preset.r4u");
  ASSERT_EQ(writeSettingsFile(name.c_str(), LinkPolicy::follow, settingsInFile, picture.buffer), 0);
  ASSERT_GT(fileBytes(name).size(), 244u);
  // The second file is shorter, as it has no picture. Unless the file is cut when opened, the old
  // JPEG would stay behind the new bytes.
  ASSERT_EQ(writeSettingsFile(name.c_str(), LinkPolicy::follow, settingsInFile, nullptr), 0);
  EXPECT_EQ(fileBytes(name), settingsFileBytes(settingsInFile, nullptr));
}

TEST_F(ThumbnailFile, EmptyAndGarbageFilesReadWithoutHarm) {
  const SettingsRecord before = settings;
  EXPECT_FALSE(read({}));
  // Three bytes are less than one integer, so not even a version can be read.
  EXPECT_FALSE(read({1, 2, 3}));
  EXPECT_EQ(std::memcmp(&settings, &before, sizeof settings), 0);

  // All ones: version -1, so every value is -1 (channels 0xFFFF) and no thumbnail follows.
  EXPECT_FALSE(read(std::vector<uint8_t>(5000, 0xFF)));
  EXPECT_EQ(settings.spikeCount, -1);
  EXPECT_EQ(settings.sunRed, 0xFFFF);
  EXPECT_EQ(loadedWidth, -7);

  // A huge version, then a thumbnail section of an unknown kind with a huge byte count.
  EXPECT_FALSE(read(std::vector<uint8_t>(5000, 0x7F)));
  EXPECT_EQ(settings.glue, 0x7F7F7F7F);
  EXPECT_EQ(loadedWidth, 128);
  EXPECT_EQ(loadedHeight, 128);
  EXPECT_EQ(readRaw8(*thumbnail, 0, 64, 64), packRgba8(1, 2, 3, 255));
}

}  // namespace corvantix
