// Files through the engine: read, filtered by a test filter through advanceState, written and
// read again. ImageMagick makes the integer files and reads the results independently.
#include "ImageFileTestSupport.h"

namespace corvantix::hosts {

namespace {

// Drives picture files through a whole run: read into an engine's document, filtered, written out,
// then read again and compared with what went in. filterFile is the shared step, and each call
// replaces the Engine in the fixture, so a test can ask about the last run afterwards, as the mask
// test does with engineFilterCase. The write-back filter should change nothing, so its tests
// measure the loss on the way through; the mask filter should change only selected colour samples.
class FileRuns : public ImageFileTest {
 protected:
  // Reads the file, runs the filter over it (with an optional mask file) and writes the result.
  void filterFile(const char* filter, const std::string& input, const std::string& output,
                  const std::string& maskFile = {}) {
    std::string error;
    // The engine comes first because the picture is read straight into its document. A new one for
    // each call also starts the counters afresh, which the call count below depends on.
    engine = openEngine(filter, error);
    ASSERT_TRUE(engine) << error;
    ASSERT_TRUE(readImageFile(input, engine->document, error)) << error;
    // The mask comes after the picture, since readMaskFile compares its size with the document's
    // width and height.
    if (!maskFile.empty()) {
      ASSERT_TRUE(readMaskFile(maskFile, engine->document.width, engine->document.height, engine->document.mask, error))
          << error;
    }
    ASSERT_EQ(engineRun(*engine, false), kPiNoError) << engine->refusal;
    const EngineDocument& document = engine->document;
    // Adding 127 before dividing counts partial blocks: 300 x 200 gives 427 / 128 = 3 across and
    // 327 / 128 = 2 down, so 6 calls.
    ASSERT_EQ(engine->counters.advanceStateCalls, ((document.width + 127) / 128) * ((document.height + 127) / 128))
        << "one call per block of 128 x 128";
    ASSERT_TRUE(writeImageFile(output, engine->document, error)) << error;
  }
  std::unique_ptr<Engine> engine;
};

// Integer files of every shape, made by ImageMagick: 8-bit samples come back exactly, 16-bit
// ones within 1 and exactly at 0 and 65535.
TEST_F(FileRuns, IntegerFilesSurviveTheWriteBackFilter) {
  REQUIRE_IMAGEMAGICK();
  // make ends in a format prefix such as PNG24:, which must touch the file name, so the quoted
  // path is joined to it without a space. layout names the raw channels magickSamples asks for.
  struct Case {
    const char* name;
    const char* make;
    const char* layout;
    int depth;
  };
  // 300 x 200: blocks of 128 with partial ones at the right and the bottom.
  const Case cases[] = {
      {"rgb8.png", "-seed 1 -size 300x200 plasma: -depth 8 PNG24:", "rgb", 8},
      {"rgba8.png", "-seed 2 -size 300x200 plasma: -alpha set -channel A -fx 'i/w' -depth 8 PNG32:", "rgba", 8},
      {"rgb16.png", "-seed 3 -size 300x200 plasma: -depth 16 PNG48:", "rgb", 16},
      {"grey16.png", "-size 300x200 gradient:black-white -depth 16 -type grayscale PNG:", "gray", 16},
      {"rgb8.tif", "-seed 4 -size 300x200 plasma: -depth 8 TIFF:", "rgb", 8},
      {"rgba16.tif", "-seed 5 -size 300x200 plasma: -alpha set -channel A -fx 'j/h' -depth 16 TIFF:", "rgba", 16},
      {"grey16.tif", "-size 300x200 gradient:white-black -depth 16 -type grayscale TIFF:", "gray", 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = path(c.name), output = path(std::string("out-") + c.name);
    std::string made;
    ASSERT_TRUE(runCommand(std::string("convert ") + c.make + "'" + input + "'", made));
    filterFile(WRITEBACK_FILTER, input, output);
    const std::vector<uint32_t> was = magickSamples(input, c.layout, c.depth);
    const std::vector<uint32_t> is = magickSamples(output, c.layout, c.depth);
    // The layout's length is its channel count, except for "gray", one channel in four letters.
    // 300 x 200 as rgba is 240000 samples; a failed convert would give none.
    ASSERT_EQ(was.size(), size_t(300 * 200) * (std::string(c.layout) == "gray" ? 1 : std::string(c.layout).size()));
    ASSERT_EQ(is.size(), was.size());
    bool sawEnds = false;
    for (size_t i = 0; i < was.size(); ++i) {
      // The 16-bit scale in memory has 32769 steps for the file's 65536 values, so neighbours can
      // share a step and return 1 off. The two ends have steps of their own and must be exact, as
      // must 8-bit samples.
      const bool end = was[i] == 0 || was[i] == 65535;
      sawEnds = sawEnds || (c.depth == 16 && end);
      const double tolerance = c.depth == 16 && !end ? 1 : 0;
      ASSERT_NEAR(double(is[i]), double(was[i]), tolerance) << "sample " << i;
    }
    EXPECT_TRUE(sawEnds || c.depth == 8) << "the file should reach 0 or 65535";
  }
}

TEST_F(FileRuns, FloatFilesSurviveTheWriteBackFilterBitForBit) {
  for (const char* extension : {".tif", ".exr"})
    for (bool alpha : {false, true}) {
      SCOPED_TRACE(std::string(extension) + (alpha ? " with alpha" : ""));
      const std::string input = path(std::string("in") + extension), output = path(std::string("out") + extension);
      EngineDocument original = patternDocument(260, 130, true, 32, alpha);
      if (std::string(extension) == ".exr") giveExactAlpha(original);
      std::string error;
      ASSERT_TRUE(writeImageFile(input, original, error)) << error;
      filterFile(WRITEBACK_FILTER, input, output);
      EngineDocument result;
      ASSERT_TRUE(readImageFile(output, result, error)) << error;
      EXPECT_EQ(result.imageMode, original.imageMode);
      EXPECT_EQ(result.transparency, alpha);
      EXPECT_TRUE(result.pixels == original.pixels);
    }
}

TEST_F(FileRuns, JpegDecodesThroughTheFilterAndEncodesAgain) {
  EngineDocument smooth = makeDocument(200, 150, kPiModeRgb);
  for (int32_t y = 0; y < 150; ++y)
    for (int32_t x = 0; x < 200; ++x)
      for (int plane = 0; plane < 3; ++plane)
        writeDocumentSample(smooth, x, y, plane, (x + y + plane * 40) % 256 / 2 + 60);
  std::string error;
  ASSERT_TRUE(writeImageFile(path("in.jpg"), smooth, error)) << error;
  // The reference is the file as decoded, so the loss of the first encoding does not count against
  // the second.
  EngineDocument decoded;
  ASSERT_TRUE(readImageFile(path("in.jpg"), decoded, error)) << error;
  filterFile(WRITEBACK_FILTER, path("in.jpg"), path("out.jpeg"));
  EngineDocument again;
  ASSERT_TRUE(readImageFile(path("out.jpeg"), again, error)) << error;
  ASSERT_EQ(again.pixels.size(), decoded.pixels.size());
  double difference = 0;
  for (size_t i = 0; i < again.pixels.size(); ++i) difference += std::abs(again.pixels[i] - decoded.pixels[i]);
  EXPECT_LT(difference / double(again.pixels.size()), 1.5);  // a second encoding at high quality
}

TEST_F(FileRuns, TheMaskFileDecidesWhichPixelsInvert) {
  for (bool alpha : {false, true}) {
    SCOPED_TRACE(alpha ? "with alpha: case 5" : "case 2");
    const EngineDocument original = patternDocument(200, 140, true, 16, alpha);
    EngineDocument mask = makeDocument(200, 140, kPiModeGrayScale);
    for (int32_t y = 0; y < 140; ++y)
      for (int32_t x = 0; x < 200; ++x) writeDocumentSample(mask, x, y, 0, (x * 3 + y) % 256);
    std::string error;
    ASSERT_TRUE(writeImageFile(path("in.tif"), original, error)) << error;
    ASSERT_TRUE(writeImageFile(path("mask.png"), mask, error)) << error;
    filterFile(MASK_INVERT_FILTER, path("in.tif"), path("out.tif"), path("mask.png"));
    EXPECT_EQ(engineFilterCase(*engine), alpha ? 5 : 2);
    EngineDocument result;
    ASSERT_TRUE(readImageFile(path("out.tif"), result, error)) << error;
    for (int32_t y = 0; y < 140; ++y)
      for (int32_t x = 0; x < 200; ++x) {
        // Pixel (42, 2) has the mask value 42 * 3 + 2 = 128 and inverts; (42, 1) has 127 and
        // stays.
        const bool selected = readDocumentSample(mask, x, y, 0) >= 128;
        for (int plane = 0; plane < documentPlanes(original); ++plane) {
          const double was = readDocumentSample(original, x, y, plane);
          // Full scale is 32768 in memory, so 1000 inverts to 31768. Plane 3 is alpha and must
          // stay as it was. Exact equality is fair because a 16-bit value in memory survives the
          // trip to the file scale and back.
          ASSERT_EQ(readDocumentSample(result, x, y, plane), selected && plane < 3 ? 32768 - was : was)
              << x << "," << y << " plane " << plane;
        }
      }
  }
}

}  // namespace

}  // namespace corvantix::hosts
