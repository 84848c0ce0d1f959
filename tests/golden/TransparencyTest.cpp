// What a transparent picture keeps through the filter: every glue but "composite" changes
// colour, not coverage, and "composite" lays its glow layer over the picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "composite/InProcessPluginTest.h"
#include "golden/PluginRun.h"
#include "settings/SettingsDefaults.h"

namespace corvantix::hosts {

namespace {

constexpr int32_t kWidth = 160, kHeight = 120;

// A photo-like ramp in every colour plane and the given coverage in the transparency plane.
template <typename Alpha>
EngineDocument layerDocument(int depth, Alpha alpha) {
  const int16_t mode = depth == 8 ? kPiModeRgb : kPiModeRgb48;
  EngineDocument document = makeDocument(kWidth, kHeight, mode, true);
  const double full = depth == 8 ? 255.0 : 32768.0;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      for (int p = 0; p < 3; ++p)
        writeDocumentSample(document, x, y, p, std::floor(full * ((x + 2 * y + 40 * p) % 200) / 199));
      writeDocumentSample(document, x, y, 3, std::floor(full * alpha(x, y)));
    }
  return document;
}

class TransparencyTest : public InProcessPluginTest {
 protected:
  EngineDocument render(int32_t glue, const EngineDocument& source) {
    SettingsRecord settings{};
    prepareSettings(settings);
    settings.glue = glue;
    RunOutputs outputs = runFilterWithPreview(plugin, settings, source, 2);
    EXPECT_EQ(outputs.failure, "") << "glue " << glue;
    return outputs.final;
  }
};

TEST_F(TransparencyTest, EveryGlueButCompositeKeepsTheCoverageOfEveryPixel) {
  for (const int depth : {8, 16}) {
    const EngineDocument source =
        layerDocument(depth, [](int32_t x, int32_t y) { return ((x + 3 * y) % 256) / 255.0; });
    for (int32_t glue = 1; glue <= 19; ++glue) {
      if (glue == 11) continue;
      const EngineDocument out = render(glue, source);
      ASSERT_EQ(out.pixels.size(), source.pixels.size());
      int changedColour = 0, changedAlpha = 0;
      for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
          changedColour += readDocumentSample(out, x, y, 0) != readDocumentSample(source, x, y, 0);
          changedAlpha += readDocumentSample(out, x, y, 3) != readDocumentSample(source, x, y, 3);
        }
      EXPECT_GT(changedColour, 0) << depth << "-bit, glue " << glue << ": no sun was drawn";
      EXPECT_EQ(changedAlpha, 0) << depth << "-bit, glue " << glue;
    }
  }
}

// Over an empty layer "composite" gives the glow layer (colour C, coverage a); over an opaque
// photo P the picture must be that layer laid over it, C a + P (1 - a), and stay opaque.
TEST_F(TransparencyTest, CompositeLaysTheGlowLayerOverAnOpaquePhoto) {
  for (const int depth : {8, 16}) {
    const double full = depth == 8 ? 255.0 : 32768.0;
    const EngineDocument photo = layerDocument(depth, [](int32_t, int32_t) { return 1.0; });
    const EngineDocument glow = render(11, layerDocument(depth, [](int32_t, int32_t) { return 0.0; }));
    const EngineDocument out = render(11, photo);
    double worst = 0;
    int kept = 0, notOpaque = 0;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        const double a = readDocumentSample(glow, x, y, 3) / full;
        notOpaque += readDocumentSample(out, x, y, 3) != full;
        for (int p = 0; p < 3; ++p) {
          const double expected = readDocumentSample(glow, x, y, p) * a + readDocumentSample(photo, x, y, p) * (1 - a);
          worst = std::max(worst, std::abs(readDocumentSample(out, x, y, p) - expected) / full);
          kept += a < 0.5 && readDocumentSample(out, x, y, p) != readDocumentSample(glow, x, y, p);
        }
      }
    EXPECT_EQ(notOpaque, 0) << depth << "-bit";
    EXPECT_LT(worst, 2.0 / 255) << depth << "-bit";
    EXPECT_GT(kept, kWidth * kHeight / 4) << depth << "-bit: the photo is gone";
  }
}

}  // namespace

}  // namespace corvantix::hosts
