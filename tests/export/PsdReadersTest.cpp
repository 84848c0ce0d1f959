// Our PSD files as other programs read them: ImageMagick decodes the layer and the merged
// image, exiftool reads the resolution, IPTC and Exif.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "PsdFixture.h"

namespace corvantix {

namespace {

// A depth and the convert output arguments that go with it. The format ends in "rgb:" because the
// quoted output path is appended directly; 16 bits also needs "-endian MSB", so that the samples
// come out in the byte order the PSD stores.
struct DepthCase {
  int32_t bits;
  const char* rawFormat;  // how convert writes the merged image's three colour planes
};

// The merged colour planes as interleaved RGB, as convert writes them.
std::vector<uint8_t> mergedAsRgb(const std::vector<uint8_t>& bytes, const ParsedPsd& psd, int32_t bytesPerSample) {
  const std::size_t samples = std::size_t(psd.width) * psd.height;
  // The merged image section opens with a two-byte compression code. The planes after it are
  // indexed as raw samples, so this works only for an uncompressed merged image.
  const std::size_t planes = psd.mergedStart + 2;
  std::vector<uint8_t> rgb;
  for (std::size_t i = 0; i < samples; ++i)
    for (std::size_t plane = 0; plane < 3; ++plane) {
      // The file holds all of one plane before the next. For 24 x 19 at 16 bits a plane has 456
      // samples, so green of pixel 3 lies (456 + 3) * 2 = 918 bytes after the start of the planes.
      const std::size_t at = planes + (plane * samples + i) * std::size_t(bytesPerSample);
      rgb.insert(rgb.end(), bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + bytesPerSample));
    }
  return rgb;
}

TEST_F(PsdExportTest, ImageMagickListsOneLayerAndDecodesTheMergedImage) {
  const int32_t w = 24, h = 19;
  for (const DepthCase c : {DepthCase{8, "-depth 8 rgb:"}, DepthCase{16, "-depth 16 -endian MSB rgb:"}}) {
    SCOPED_TRACE(c.bits);
    // The export also leaves export.psd in the scratch folder, which the commands below read; the
    // returned bytes give the expected planes.
    const std::vector<uint8_t> bytes = exportBytes(psdExportSettingsFor(w, h, c.bits));
    int status = 0;
    const std::string listing = runCommand("identify -format '%p %w %h %z\\n' " + quoted(path("export.psd")), status);
    ASSERT_EQ(status, 0) << listing;
    const std::string size = std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(c.bits);
    // Scene 0 is the merged image and scene 1 the single layer, both at full size: "0 24 19 8" and
    // "1 24 19 8" for the first case. An extra or missing layer changes the number of lines.
    EXPECT_EQ(listing, std::string("0 ").append(size).append("\n1 ").append(size).append("\n"));
    const std::string output = runCommand(
        "convert " + quoted(path("export.psd") + "[0]") + " " + c.rawFormat + quoted(path("merged.rgb")), status);
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(fileBytes(path("merged.rgb")), mergedAsRgb(bytes, parsePsdSections(bytes), c.bits / 8));
  }
}

TEST_F(PsdExportTest, ImageMagickReadsTheThirtyTwoBitLayer) {
  const int32_t w = 10, h = 8;
  exportBytes(psdExportSettingsFor(w, h, 32));
  int status = 0;
  const std::string listing = runCommand("identify -format '%p %w %h %z\\n' " + quoted(path("export.psd")), status);
  ASSERT_EQ(status, 0) << listing;
  EXPECT_EQ(listing, "0 10 8 32\n1 10 8 32\n");
  // Green is 0.02 y in the layer and never above 1, so it survives any quantum range.
  const std::string output =
      runCommand("convert " + quoted(path("export.psd") + "[0]") +
                     " -channel G -separate -depth 16 -endian MSB gray:" + quoted(path("green.raw")),
                 status);
  ASSERT_EQ(status, 0) << output;
  const std::vector<uint8_t> green = fileBytes(path("green.raw"));
  // One two-byte sample per pixel, 160 bytes here. It has to hold before the loop indexes into the
  // data.
  ASSERT_EQ(green.size(), std::size_t(2 * w * h));
  // Only the first pixel of each row is checked: row 3 starts at byte 60 and should read 0.06.
  for (int32_t y = 0; y < h; ++y)
    EXPECT_NEAR(double(be16At(green, std::size_t(2 * y * w))) / 65535.0, 0.02 * y, 1.0 / 4096) << y;
}

// The layer itself, at every depth, as ImageMagick decodes it to 16-bit RGBA.
TEST_F(PsdExportTest, ImageMagickDecodesTheLayerAtEveryDepth) {
  const int32_t w = 12, h = 10;
  for (const int32_t bits : {8, 16, 32}) {
    SCOPED_TRACE(bits);
    exportBytes(psdExportSettingsFor(w, h, bits));
    int status = 0;
    const std::string output = runCommand(
        "convert " + quoted(path("export.psd") + "[1]") + " -depth 16 -endian MSB rgba:" + quoted(path("layer.raw")),
        status);
    ASSERT_EQ(status, 0) << output;
    const std::vector<uint8_t> layer = fileBytes(path("layer.raw"));
    // Four two-byte samples per pixel, 960 bytes in all.
    ASSERT_EQ(layer.size(), std::size_t(8 * w * h));
    double worst = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        double want[4];
        if (bits == 8) {
          const PatternPixel p = pattern8(x, y, LayerAlpha::varying);
          want[0] = p.red / 255.0, want[1] = p.green / 255.0, want[2] = p.blue / 255.0, want[3] = p.alpha / 255.0;
        } else if (bits == 16) {
          // The 16-bit pattern runs from 0 to 32768, not to 65535, so 16384 stands for 0.5.
          const PatternPixel p = pattern16(x, y, LayerAlpha::varying);
          want[0] = p.red / 32768.0, want[1] = p.green / 32768.0, want[2] = p.blue / 32768.0,
          want[3] = p.alpha / 32768.0;
        } else {
          const RgbaFloat p = patternFloat(x, y);
          // Red and blue can exceed 1, which the 16-bit output cannot hold, so the expected value
          // is clipped there.
          want[0] = std::min(p.red, 1.0f), want[1] = p.green, want[2] = std::min(p.blue, 1.0f), want[3] = p.alpha;
        }
        // Pixel (2, 1) starts at byte 8 * (12 + 2) = 112, and its alpha at 118.
        for (int c = 0; c < 4; ++c)
          worst = std::max(worst, std::abs(be16At(layer, 8 * (std::size_t(y) * std::size_t(w) + std::size_t(x)) +
                                                             2 * std::size_t(c)) /
                                               65535.0 -
                                           want[c]));
      }
    // The bound is about 16 steps of the 16-bit output. It absorbs rounding between scales, yet an
    // 8-bit sample off by one (1/255) still fails.
    EXPECT_LT(worst, 1.0 / 4096);
  }
}

TEST_F(PsdExportTest, ExiftoolReadsResolutionIptcAndExif) {
  // These must be set before the export, which writes the file exiftool reads.
  settings.sunType = kSunEclipse;
  settings.glue = 10;
  exportBytes(psdExportSettingsFor(8, 8, 16));
  int status = 0;
  const std::string output = runCommand(
      "exiftool -S -XResolution -YResolution -DisplayedUnitsX -Keywords "
      "-Caption-Abstract -DateCreated -Software " +
          quoted(path("export.psd")),
      status);
  ASSERT_EQ(status, 0) << output;
  // The newline in each expected text ends the value, so 720 would not pass for 72.
  EXPECT_NE(output.find("XResolution: 72\n"), std::string::npos) << output;
  EXPECT_NE(output.find("YResolution: 72\n"), std::string::npos) << output;
  EXPECT_NE(output.find("DisplayedUnitsX: inches\n"), std::string::npos) << output;
  EXPECT_NE(output.find("Keywords: Corvantix, eclipse, screen\n"), std::string::npos) << output;
  EXPECT_NE(output.find("Caption-Abstract: Made with Corvantix\n"), std::string::npos) << output;
  EXPECT_NE(output.find("DateCreated: 2026:12:18\n"), std::string::npos) << output;
  EXPECT_NE(output.find("Software: Corvantix\n"), std::string::npos) << output;
}

}  // namespace

}  // namespace corvantix
