// What apply keeps of the user's picture: a float picture gets the light added to it rather
// than replaced by it, and 16-bit samples the filter leaves alone come back bit for bit. Runs
// the real plug-in; 16-bit files are made and read back with ImageMagick, whose readers keep
// every bit.
#include <cmath>
#include <cstdio>
#include <memory>

#include "hosts/imagefiles/ImageFiles.h"
#include "tests/cli/CliFixture.h"

namespace corvantix::hosts {

namespace {

using namespace cli_test;

bool haveImageMagick() { return std::system("convert -version >/dev/null 2>&1") == 0; }

class CliPictureKeepingTest : public CliFixture {
 protected:
  EngineDocument readPicture(const std::string& name) const {
    EngineDocument document;
    std::string error;
    EXPECT_TRUE(readImageFile((work() / name).string(), document, error)) << error;
    return document;
  }
  void writePicture(const std::string& name, const EngineDocument& document) const {
    std::string error;
    ASSERT_TRUE(writeImageFile((work() / name).string(), document, error)) << error;
  }
  // Every 16-bit sample of a picture file as ImageMagick decodes it.
  std::string samples16(const std::string& name) const {
    const std::string command = "convert " + quote((work() / name).string()) + " -depth 16 rgba:-";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string bytes;
    char buffer[65536];
    for (size_t got; pipe && (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) bytes.append(buffer, got);
    return bytes;
  }
};

// The bundled sample as 32-bit float, 0..1.
EngineDocument floatSample() {
  EngineDocument sample;
  std::string error;
  EXPECT_TRUE(readImageFile(SAMPLE_PICTURE, sample, error)) << error;
  EngineDocument picture = makeDocument(sample.width, sample.height, kPiModeRgb96);
  for (int32_t y = 0; y < sample.height; ++y)
    for (int32_t x = 0; x < sample.width; ++x)
      for (int plane = 0; plane < 3; ++plane)
        writeDocumentSample(picture, x, y, plane, readDocumentSample(sample, x, y, plane) / 255.0);
  return picture;
}

// --light-only gives the light alone, as the filter draws it; without it the picture gets that
// light added, everywhere, or only over the mask's right half with the left as it was.
TEST_F(CliPictureKeepingTest, AFloatPictureGetsTheLightAddedToIt) {
  const EngineDocument picture = floatSample();
  writePicture("photo32.tif", picture);
  EngineDocument mask = makeDocument(picture.width, picture.height, kPiModeGrayScale);
  for (int32_t y = 0; y < picture.height; ++y)
    for (int32_t x = picture.width / 2; x < picture.width; ++x) writeDocumentSample(mask, x, y, 0, 255);
  writePicture("right.png", mask);

  Outcome outcome = run("apply photo32.tif light.tif --light-only --set glue=add " + withPlugin());
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  outcome = run("apply photo32.tif lit.tif --set glue=add " + withPlugin());
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  outcome = run("apply photo32.tif half.tif --mask right.png --set glue=add " + withPlugin());
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  const EngineDocument light = readPicture("light.tif"), lit = readPicture("lit.tif"), half = readPicture("half.tif");
  ASSERT_EQ(lit.depth, 32);
  // A batch does the same, and --light-only there too.
  outcome = run("apply photo32.tif --out-dir batch --set glue=add " + withPlugin());
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_TRUE(readPicture("batch/photo32.tif").pixels == lit.pixels);
  outcome = run("apply photo32.tif --out-dir raw --light-only --set glue=add " + withPlugin());
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_TRUE(readPicture("raw/photo32.tif").pixels == light.pixels);

  // The light alone owes nothing to the picture: over black it is the same.
  writePicture("black32.tif", makeDocument(picture.width, picture.height, kPiModeRgb96));
  outcome = run("apply black32.tif black-light.tif --light-only --set glue=add " + withPlugin());
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_TRUE(readPicture("black-light.tif").pixels == light.pixels);

  int64_t wrongLit = 0, wrongHalf = 0, lightFalls = 0;
  for (int32_t y = 0; y < picture.height; ++y)
    for (int32_t x = 0; x < picture.width; ++x)
      for (int plane = 0; plane < 3; ++plane) {
        const double under = readDocumentSample(picture, x, y, plane), sun = readDocumentSample(light, x, y, plane);
        lightFalls += sun > 0.01;
        wrongLit += std::abs(readDocumentSample(lit, x, y, plane) - (under + sun)) > 1e-5;
        const double halfExpected = x < picture.width / 2 ? under : under + sun;
        wrongHalf += std::abs(readDocumentSample(half, x, y, plane) - halfExpected) > 1e-5;
      }
  EXPECT_GT(lightFalls, 1000);
  EXPECT_EQ(wrongLit, 0);
  EXPECT_EQ(wrongHalf, 0);
}

// A 16-bit file whose samples use every low bit, where the filter changes nothing: through a
// zero mask, through "screen" with no light, as PNG and as TIFF, alone and in a batch.
TEST_F(CliPictureKeepingTest, SixteenBitSamplesTheFilterLeavesComeBackBitForBit) {
  if (!haveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  ASSERT_EQ(std::system(("cd " + quote(work().string()) +
                         " && convert -size 64x40 -depth 16 gradient:'#ff0103'-'#0305ff' in16.png"
                         " && convert in16.png in16.tif"
                         " && convert -size 64x40 xc:black -depth 8 -colorspace gray zero.png")
                            .c_str()),
            0);
  const std::string original = samples16("in16.png");
  ASSERT_EQ(original.size(), size_t(64 * 40 * 4 * 2));
  ASSERT_EQ(samples16("in16.tif"), original);
  struct Case {
    const char* arguments;
    const char* output;
  };
  const Case cases[] = {
      {"apply in16.png o.png --mask zero.png", "o.png"},
      {"apply in16.tif o.tif --mask zero.png", "o.tif"},
      {"apply in16.png dark.png --set glue=screen --set 'master brightness=0'", "dark.png"},
      {"apply in16.png as.tif --set glue=screen --set 'master brightness=0'", "as.tif"},
      {"apply in16.png in16.tif --out-dir batch --mask zero.png", "batch/in16.png"},
  };
  for (const Case& run16 : cases) {
    SCOPED_TRACE(run16.arguments);
    const Outcome outcome = run(std::string(run16.arguments) + " " + withPlugin());
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_TRUE(samples16(run16.output) == original);
  }
  EXPECT_TRUE(samples16("batch/in16.tif") == original);
  // The light itself still lands where it falls.
  const Outcome lit = run("apply in16.png lit.png --set glue=screen " + withPlugin());
  ASSERT_EQ(lit.code, 0) << lit.err;
  EXPECT_FALSE(samples16("lit.png") == original);
}

}  // namespace

}  // namespace corvantix::hosts
