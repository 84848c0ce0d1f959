// TIFFs of many strips or tiles, which the reader decodes on several threads: the samples
// ImageMagick reads, and for damaged strips the failure that reading them in order gives.
#include <tiffio.h>

#include <cstdarg>

#include "ImageFileTestSupport.h"

namespace corvantix::hosts {

namespace {

class TiffStripReading : public ImageFileTest {};

// Keeps the first message and ignores later ones for the same string, since a failed read can
// report more than one error. Returning 1 tells libtiff the error is handled, so its global
// handlers are not called.
int firstError(TIFF*, void* user, const char* module, const char* format, va_list arguments) {
  auto& message = *static_cast<std::string*>(user);
  if (message.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    message = module && *module ? std::string(module) + ": " + text : std::string(text);
  }
  return 1;
}

int noWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct InOrder {
  // Stays -1 when every strip reads.
  int64_t failedRow = -1;
  std::string message;
};

// libtiff reading every strip in order through one handle: where it first fails, and its first
// error.
InOrder readInOrder(const std::string& file) {
  InOrder result;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  // The handle goes on using this pointer after the options are freed, so result must outlive the
  // handle.
  TIFFOpenOptionsSetErrorHandlerExtR(options, firstError, &result.message);
  TIFFOpenOptionsSetWarningHandlerExtR(options, noWarning, nullptr);
  TIFF* tiff = TIFFOpenExt(file.c_str(), "r", options);
  TIFFOpenOptionsFree(options);
  uint32_t rowsPerStrip = 0;
  TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  std::vector<uint8_t> strip(size_t(TIFFStripSize(tiff)));
  for (uint32_t i = 0; i < TIFFNumberOfStrips(tiff); ++i)
    if (TIFFReadEncodedStrip(tiff, i, strip.data(), tmsize_t(strip.size())) < 0) {
      // The first row of the failed strip, not the exact row of the damage: strip 6 with 3 rows a
      // strip gives 18.
      result.failedRow = int64_t(i) * rowsPerStrip;
      break;
    }
  TIFFClose(tiff);
  return result;
}

std::vector<uint64_t> stripOffsets(const std::string& file) {
  TIFF* tiff = TIFFOpen(file.c_str(), "r");
  uint64_t* offsets = nullptr;
  TIFFGetField(tiff, TIFFTAG_STRIPOFFSETS, &offsets);
  // The array belongs to the handle, so it is copied before TIFFClose releases it.
  std::vector<uint64_t> found(offsets, offsets + TIFFNumberOfStrips(tiff));
  TIFFClose(tiff);
  return found;
}

}  // namespace

TEST_F(TiffStripReading, ManyStripsAndTilesReadAsImageMagickReadsThem) {
  REQUIRE_IMAGEMAGICK();
  struct Case {
    const char* name;
    const char* layout;  // convert arguments before the output name
    bool colour, alpha;
    int16_t depth;
  };
  // With 37 rows, strips of 3, 5, 4 and 2 rows all leave a shorter last strip: those of 3 rows
  // make 13, the last with one row. The tiles form a 3 by 3 grid that overhangs the right and
  // bottom edges.
  const Case cases[] = {
      {"rgb8", "-define tiff:rows-per-strip=3 -compress zip -define tiff:predictor=2 -depth 8", true, false, 8},
      {"rgba16", "-alpha set -channel A -fx 'i/w' +channel -define tiff:rows-per-strip=5 -compress zip -depth 16", true,
       true, 16},
      {"planes", "-interlace plane -define tiff:rows-per-strip=4 -compress lzw -depth 8", true, false, 8},
      {"grey-uncompressed", "-colorspace gray -define tiff:rows-per-strip=2 -compress none -depth 16", false, false,
       16},
      {"tiles", "-define tiff:tile-geometry=16x16 -compress zip -depth 8", true, false, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = path(std::string(c.name) + ".tif");
    std::string output, error;
    ASSERT_TRUE(runCommand(std::string("convert -seed 9 -size 45x37 plasma: ") + c.layout + " '" + file + "'", output));
    EngineDocument document;
    ASSERT_TRUE(readImageFile(file, document, error)) << error;
    ASSERT_EQ(document.colourPlanes, c.colour ? 3 : 1);
    ASSERT_EQ(document.transparency, c.alpha);
    ASSERT_EQ(document.depth, c.depth);
    const std::vector<uint32_t> seen = magickSamples(file, magickLayout(document), 16);
    const int planes = documentPlanes(document);
    ASSERT_EQ(seen.size(), size_t(45 * 37 * planes));
    for (size_t i = 0; i < seen.size(); ++i) {
      // A pixel's planes lie side by side, pixels row by row: with three planes, i = 140 is pixel
      // 46, so x = 1, y = 1 and plane 2.
      const double host = readDocumentSample(document, int32_t(i / size_t(planes) % 45),
                                             int32_t(i / size_t(planes) / 45), int(i % size_t(planes)));
      // The samples were asked for at 16 bits whatever the file's depth. For a 16-bit file 65535
      // becomes 32768, the top of the document's scale; an 8-bit value was widened by 257, so
      // 51400 becomes 200.
      const double expected = c.depth == 16 ? std::round(seen[i] * 32768.0 / 65535.0) : seen[i] / 257.0;
      ASSERT_EQ(host, expected) << "sample " << i;
    }
  }
}

TEST_F(TiffStripReading, TheFirstDamagedStripIsReportedAsReadingInOrderFindsIt) {
  REQUIRE_IMAGEMAGICK();
  const std::string file = path("damaged.tif");
  std::string output, error;
  ASSERT_TRUE(runCommand(
      "convert -seed 9 -size 64x90 plasma: -define tiff:rows-per-strip=3 -compress zip -depth 8 '" + file + "'",
      output));
  const std::vector<uint64_t> offsets = stripOffsets(file);
  // 90 rows in threes make 30 strips, and the damage below needs strip 17 to exist.
  ASSERT_GE(offsets.size(), 20u);
  std::vector<uint8_t> bytes = fileBytes(file);
  // Two strips' deflate streams broken, the later one first in the list of work.
  for (const size_t strip : {17, 6})
    for (size_t i = 0; i < 4; ++i) bytes[offsets[strip] + i] = 0xFF;
  writeBytes(file, bytes);
  const InOrder expected = readInOrder(file);
  // Pins the reference itself: strip 6, which starts at row 18, must be the first to fail, or the
  // comparison below would not test the order.
  ASSERT_EQ(expected.failedRow, 6 * 3);
  ASSERT_FALSE(expected.message.empty());
  EngineDocument document;
  ASSERT_FALSE(readImageFile(file, document, error));
  EXPECT_EQ(error, file + ": damaged or truncated TIFF at row 18 (" + expected.message + ")");
}

}  // namespace corvantix::hosts
