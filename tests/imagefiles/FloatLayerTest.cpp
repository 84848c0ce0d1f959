// A float render is a layer as the 8 and 16-bit renders are: premultiplied in OpenEXR, as
// OpenEXR's own reader and oiiotool take it, its opacity the 16-bit layer's.
#include <ImfRgbaFile.h>

#include "ImageFileTestSupport.h"

namespace corvantix::hosts {

namespace {

std::string quoted(const std::string& text) { return "'" + text + "'"; }

class FloatLayer : public ImageFileTest {};

std::vector<Imf::Rgba> exrPixels(const std::string& file, int width, int height) {
  Imf::RgbaInputFile in(file.c_str());
  std::vector<Imf::Rgba> pixels(size_t(width) * size_t(height));
  in.setFrameBuffer(pixels.data(), 1, size_t(width));
  in.readPixels(0, height - 1);
  return pixels;
}

TEST_F(FloatLayer, IsPremultipliedWithTheOpacityOfTheSixteenBitLayer) {
  constexpr int kWidth = 160, kHeight = 120;
  const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  std::string output;
  ASSERT_TRUE(runCommand(quoted(corvantixProgram()) + " render " + size + " " + quoted(path("sun.exr")), output));
  ASSERT_TRUE(runCommand(
      quoted(corvantixProgram()) + " render " + size + " " + quoted(path("sun16.png")) + " --depth 16", output));
  const std::vector<Imf::Rgba> layer = exrPixels(path("sun.exr"), kWidth, kHeight);
  const std::vector<uint32_t> sixteen = magickSamples(path("sun16.png"), "rgba", 16);
  ASSERT_EQ(sixteen.size(), layer.size() * 4);
  size_t seeThrough = 0, hiddenFully = 0;
  for (size_t i = 0; i < layer.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "pixel " << i % kWidth << ", " << i / kWidth);
    const float alpha = layer[i].a;
    ASSERT_NEAR(alpha, float(sixteen[i * 4 + 3]) / 65535.0f, 0.002f);
    seeThrough += alpha < 0.5f;
    hiddenFully += alpha == 1.0f;
    if (alpha < 1) {
      for (const half colour : {layer[i].r, layer[i].g, layer[i].b}) ASSERT_LE(float(colour), alpha * 1.001f);
    }
  }
  EXPECT_GT(seeThrough, layer.size() / 4) << "the sky around the sun shows through";
  EXPECT_GT(hiddenFully, 0u) << "the sun's disc covers";
}

// Over a grey picture the float layer looks as the 16-bit one, except where its light goes
// beyond white: the integer layers spread that into the other colours, the float one keeps it.
TEST_F(FloatLayer, OverAGreyPictureItLooksAsTheSixteenBitLayer) {
  std::string output;
  if (!runCommand("oiiotool --version", output))
    GTEST_SKIP() << "oiiotool is not installed (scripts/bootstrap brings it)";
  REQUIRE_IMAGEMAGICK();
  ASSERT_TRUE(runCommand(quoted(corvantixProgram()) + " render 160x120 " + quoted(path("sun.exr")), output));
  ASSERT_TRUE(
      runCommand(quoted(corvantixProgram()) + " render 160x120 " + quoted(path("sun16.png")) + " --depth 16", output));
  ASSERT_TRUE(runCommand(
      "convert -size 160x120 xc:'rgb(128,128,128)' -type TrueColor PNG24:" + quoted(path("grey.png")), output));
  // The same grey with an alpha channel, under which "composite" lays its glow over the picture.
  ASSERT_TRUE(
      runCommand("convert -size 160x120 xc:'rgba(128,128,128,1)' PNG32:" + quoted(path("grey-alpha.png")), output));
  ASSERT_TRUE(runCommand(quoted(corvantixProgram()) + " apply " + quoted(path("grey-alpha.png")) + " " +
                             quoted(path("applied.png")) + " --set glue=composite",
                         output));
  for (const char* layer : {"sun.exr", "sun16.png"})
    ASSERT_TRUE(runCommand("oiiotool " + quoted(path(layer)) + " " + quoted(path("grey.png")) +
                               " --ch R,G,B,A=1.0 --over -d uint8 -o " +
                               quoted(path(std::string("over-") + layer + ".png")),
                           output));
  // Read as stored: oiiotool marks the picture made from OpenEXR as linear, which ImageMagick
  // would convert.
  EngineDocument fromFloat, fromSixteen, applied;
  std::string error;
  ASSERT_TRUE(readImageFile(path("over-sun.exr.png"), fromFloat, error)) << error;
  ASSERT_TRUE(readImageFile(path("over-sun16.png.png"), fromSixteen, error)) << error;
  ASSERT_TRUE(readImageFile(path("applied.png"), applied, error)) << error;
  const std::vector<Imf::Rgba> light = exrPixels(path("sun.exr"), 160, 120);
  ASSERT_EQ(fromFloat.pixels.size(), fromSixteen.pixels.size());
  size_t within = 0, withinApplied = 0, compared = 0;
  for (size_t i = 0; i < light.size(); ++i) {
    if (std::max({float(light[i].r), float(light[i].g), float(light[i].b)}) > 1) continue;
    ++compared;
    bool close = true, closeToApplied = true;
    const int32_t x = int32_t(i % 160), y = int32_t(i / 160);
    for (int c = 0; c < 3; ++c) {
      const double over = readDocumentSample(fromFloat, x, y, c);
      close = close && std::abs(over - readDocumentSample(fromSixteen, x, y, c)) <= 3;
      closeToApplied = closeToApplied && std::abs(over - readDocumentSample(applied, x, y, c)) <= 3;
    }
    within += close;
    withinApplied += closeToApplied;
  }
  EXPECT_GT(compared, light.size() / 2);
  EXPECT_GE(double(within), 0.99 * double(compared)) << within << " of " << compared << " pixels within 3 levels";
  EXPECT_GE(double(withinApplied), 0.99 * double(compared))
      << withinApplied << " of " << compared << " pixels within 3 levels of apply's composite";
}

}  // namespace

}  // namespace corvantix::hosts
