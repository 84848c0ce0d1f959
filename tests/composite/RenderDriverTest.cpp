// The render driver end to end: the plug-in's code in this program, the engine as host.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "composite/InProcessPlugin.h"
#include "composite/InProcessPluginTest.h"
#include "image/PixelAccess.h"
#include "image/RectHelpers.h"
#include "image/TaskLayout.h"
#include "platform/ProcessorCount.h"
#include "render/RenderSun.h"
#include "settings/SettingsDefaults.h"

namespace corvantix::hosts {

namespace {

// Offers two ways to render: finalRender sends a full run through the engine and changes the
// document, while the own-render helpers call the renderer directly between host calls. For the
// latter the order is prepareForOwnRenders, allocatePreview if a preview is wanted, render,
// finishOwnRenders; own and the settings are usable only between the first and the last.
class RenderDriverTest : public InProcessPluginTest {
 protected:
  Engine& engine() { return *plugin.engine; }

  void useRamp(int32_t width, int32_t height, int16_t mode) { engine().document = rampDocument(width, height, mode); }

  // Prepare, then a run of the test's own over the filter area, inside the plug-in's context.
  void prepareForOwnRenders() {
    ASSERT_EQ(engineCall(engine(), kPiSelectorPrepare), kPiNoError);
    // enter fills the call context that host() and settings() work from, so it comes before the
    // filter rectangle is read.
    plugin.enter();
    own = std::make_unique<OwnRun>(plugin.host().image().filterRect);
    resetDispatcher(processorCount());
  }

  // The size goes into the run and the zoom into the settings, and the two must agree: a 240 x 160
  // document at zoom 2 takes a preview of 120 x 80.
  void allocatePreview(int32_t width, int32_t height, int32_t zoom) {
    own->allocatePreview(width, height, int16_t(engine().record.planes));
    plugin.settings().previewZoom = zoom;
  }

  // Failures come back through plugin.result, which enter made the result slot of the call.
  void render(int32_t mode) { renderSun(mode, plugin.settings(), own->run, *own->work, plugin.host()); }

  // The run goes first, so that its render tables are released before leave unlocks the handles.
  void finishOwnRenders() {
    own.reset();
    plugin.leave();
  }

  uint8_t previewSample(int32_t x, int32_t y, int plane) const { return own->previewSample(x, y, plane); }

  std::unique_ptr<OwnRun> own;
};

// Returns a copy of the rendered pixels and leaves the document rendered too, so a caller must put
// the source back before another run, or the second sun lands on the first. The processor limit
// lasts until the return, and 0 means no limit. EXPECT is used because ASSERT cannot stand in a
// function that returns a value.
std::vector<uint8_t> finalRender(Engine& engine, int processors) {
  const ProcessorLimit limit(processors);
  EXPECT_EQ(engineRun(engine, false), kPiNoError);
  return engine.document.pixels;
}

TEST_F(RenderDriverTest, OneProcessorAndAllGiveBitIdenticalImagesInEveryDepth) {
  for (int16_t mode : {kPiModeRgb, kPiModeRgb48, kPiModeRgb96, kPiModeGrayScale}) {
    useRamp(300, 140, mode);  // 3 x 2 tasks, the last ones partial
    const std::vector<uint8_t> source = engine().document.pixels;
    const std::vector<uint8_t> one = finalRender(engine(), 1);
    engine().document.pixels = source;
    const std::vector<uint8_t> all = finalRender(engine(), 0);
    // Without this the next check would also pass if neither run drew anything.
    EXPECT_NE(one, source) << "mode " << mode << ": no sun was drawn";
    EXPECT_EQ(one, all) << "mode " << mode;
  }
}

// The ramp ends at 1.0 in a float document, so a brighter sample can come only from the light. At
// (0, 149) the ramp holds 52 / 96, so reading 0 there shows that the source was replaced.
TEST_F(RenderDriverTest, FloatImagesGetLightAboveOneAndKeepTheSourceNowhere) {
  useRamp(200, 150, kPiModeRgb96);
  finalRender(engine(), 0);
  const EngineDocument& document = engine().document;
  double brightest = 0;
  for (int32_t y = 0; y < document.height; ++y)
    for (int32_t x = 0; x < document.width; ++x) brightest = std::max(brightest, readDocumentSample(document, x, y, 0));
  // A full curve reaches 1.0; the core goes beyond, up to maxv 65535 / 32768.
  EXPECT_GT(brightest, 1.0);
  EXPECT_LE(brightest, 65535.0 / 32768.0);
  // Far corner: no light reaches it, and the ramp behind it is not blended in.
  EXPECT_EQ(readDocumentSample(document, 0, 149, 0), 0.0);
}

TEST_F(RenderDriverTest, APreviewAtZoomOneMatchesTheFinalRender) {
  useRamp(200, 150, kPiModeRgb);
  // Kept because the final run writes into the document, and the preview has to start from the
  // same source.
  const std::vector<uint8_t> source = engine().document.pixels;
  finalRender(engine(), 0);
  const EngineDocument rendered = engine().document;
  engine().document.pixels = source;

  prepareForOwnRenders();
  allocatePreview(200, 150, 1);
  render(kRenderPreview);
  EXPECT_EQ(plugin.result, kPiNoError);
  int differing = 0;
  for (int32_t y = 0; y < 150; ++y)
    for (int32_t x = 0; x < 200; ++x)
      for (int p = 0; p < 3; ++p) differing += previewSample(x, y, p) != uint8_t(readDocumentSample(rendered, x, y, p));
  EXPECT_EQ(differing, 0);
  finishOwnRenders();
}

TEST_F(RenderDriverTest, APreviewAtZoomTwoIsTheFinalImageReduced) {
  engine().document = makeDocument(240, 160, kPiModeRgb);  // black
  finalRender(engine(), 0);
  const EngineDocument rendered = engine().document;
  engine().document = makeDocument(240, 160, kPiModeRgb);

  prepareForOwnRenders();
  allocatePreview(120, 80, 2);
  render(kRenderPreview);
  // Same picture at half the size: preview (x, y) looks like final (2x, 2y), not like final (x, y).
  double reduced = 0, unreduced = 0;
  for (int32_t y = 0; y < 80; ++y) {
    for (int32_t x = 0; x < 120; ++x) {
      for (int p = 0; p < 3; ++p) {
        const int preview = previewSample(x, y, p);
        // Sums are compared because one preview pixel stands for a 2 x 2 square and need not equal
        // its top-left sample. A preview that cropped instead of reducing would make the other sum
        // the small one.
        reduced += std::abs(preview - int(readDocumentSample(rendered, 2 * x, 2 * y, p)));
        unreduced += std::abs(preview - int(readDocumentSample(rendered, x, y, p)));
      }
    }
  }
  EXPECT_LT(reduced, unreduced * 0.25) << reduced << " vs " << unreduced;
  finishOwnRenders();
}

TEST_F(RenderDriverTest, RendersPutBackSettingsModeAndPan) {
  useRamp(150, 100, kPiModeRgb);
  prepareForOwnRenders();
  SettingsRecord& settings = plugin.settings();
  settings.panX = 6;
  settings.panY = 4;
  settings.renderMode = kRenderPreview;
  settings.glue = 14;
  // Taken after pan, mode and glue are set, so the renders must return to these values and not to
  // the defaults.
  const SettingsRecord before = settings;
  allocatePreview(60, 40, 2);
  const RenderRun runBefore = own->run;
  settings.previewZoom = 2;
  render(kRenderPreview);
  render(kRenderFinal);
  SettingsRecord presetBefore{}, presetAfter{};
  takeSnapshot(before, presetBefore);
  takeSnapshot(settings, presetAfter);
  EXPECT_EQ(std::memcmp(&presetBefore, &presetAfter, sizeof presetBefore), 0);
  EXPECT_EQ(settings.panX, 6);
  EXPECT_EQ(settings.panY, 4);
  EXPECT_EQ(settings.renderMode, kRenderPreview);
  EXPECT_EQ(settings.passNumber, -1);
  // The preview is 60 x 40 at zoom 2, so geometry left over from it would show here.
  EXPECT_EQ(own->run.renderLastColumn, runBefore.renderLastColumn);
  EXPECT_EQ(own->run.filterWidth, runBefore.filterWidth);
  EXPECT_EQ(own->run.maskRowOffset, runBefore.maskRowOffset);
  EXPECT_TRUE((own->run.renderArea == runBefore.renderArea));
  finishOwnRenders();
}

TEST_F(RenderDriverTest, ABufferRenderDrawsOverTheSourceImage) {
  useRamp(150, 100, kPiModeRgb);
  const EngineDocument source = engine().document;
  finalRender(engine(), 0);
  const EngineDocument rendered = engine().document;
  engine().document = source;

  prepareForOwnRenders();
  ImageBuffer* buffer = newImageBuffer(150, 100, kPixelRGBA8);
  ASSERT_NE(buffer, nullptr);
  // The test puts no image into the buffer, so matching the final run in unlit places too means
  // that the render brings in the source itself.
  renderIntoBuffer(buffer, plugin.settings(), own->run, *own->work, plugin.host());
  EXPECT_EQ(plugin.result, kPiNoError);
  int differing = 0;
  for (int32_t y = 0; y < 100; ++y) {
    for (int32_t x = 0; x < 150; ++x) {
      const uint32_t word = readRaw8(*buffer, 0, x, y);
      differing += redOf(word) != int(readDocumentSample(rendered, x, y, 0));
      differing += blueOf(word) != int(readDocumentSample(rendered, x, y, 2));
      differing += alphaOf(word) != 255;
    }
  }
  EXPECT_EQ(differing, 0);
  destroyImageBuffer(buffer);
  finishOwnRenders();
}

TEST_F(RenderDriverTest, ACancelEndsWithUserCancelledAndWholeBlocksOnly) {
  useRamp(640, 384, kPiModeRgb);  // 5 x 3 tasks
  const std::vector<uint8_t> source = engine().document.pixels;
  const std::vector<uint8_t> complete = finalRender(engine(), 2);
  engine().document.pixels = source;
  engine().counters = {};  // the abort test counts from the start of this run
  engine().controls.abortAfter = 3;
  {
    const ProcessorLimit limit(2);
    EXPECT_EQ(engineRun(engine(), false), kPiUserCancelled);
  }
  const EngineDocument& document = engine().document;
  const int32_t rowBytes = documentRowBytes(document);
  int composited = 0, untouched = 0;
  // Tiles are 128 pixels, and 640 and 384 are multiples of that, so no block is partial and the
  // row comparisons stay inside the document.
  for (int32_t top = 0; top < 384; top += kTaskTileSize) {
    for (int32_t left = 0; left < 640; left += kTaskTileSize) {
      bool allComplete = true, allSource = true;
      for (int32_t y = top; y < top + kTaskTileSize; ++y) {
        const size_t at = size_t(y) * size_t(rowBytes) + size_t(left) * 3;
        allComplete &= std::memcmp(&document.pixels[at], &complete[at], kTaskTileSize * 3) == 0;
        allSource &= std::memcmp(&document.pixels[at], &source[at], kTaskTileSize * 3) == 0;
      }
      EXPECT_TRUE(allComplete || allSource) << "block at " << left << "," << top;
      composited += allComplete;
      // A block that the sun does not change matches both images and counts as composited, so
      // untouched holds only blocks that the complete run would have altered.
      untouched += allSource && !allComplete;
    }
  }
  EXPECT_GT(composited, 0);
  EXPECT_GT(untouched, 0);
}

// The selection travels with each block to the worker that blends it: unselected pixels keep
// the source, selected ones get what an unmasked render gives, half-selected ones lie between.
TEST_F(RenderDriverTest, TheSelectionMaskLimitsTheSunPixelByPixel) {
  useRamp(300, 140, kPiModeRgb);  // partial blocks: mask rows narrower than the document's
  const std::vector<uint8_t> source = engine().document.pixels;
  const std::vector<uint8_t> unmasked = finalRender(engine(), 0);
  engine().document.pixels = source;
  const EngineDocument& document = engine().document;
  auto maskAt = [](int32_t x, int32_t y) -> uint8_t {
    // Cells of 7 x 5 pixels take the three kinds along diagonals: (0, 0) is unselected, (7, 0)
    // fully selected, (14, 0) and (7, 5) half selected. One block thus holds all three.
    const int32_t kind = (x / 7 + y / 5) % 3;
    return kind == 0 ? 0 : kind == 1 ? 255 : 128;
  };
  engine().document.mask.resize(size_t(document.width) * size_t(document.height));
  for (int32_t y = 0; y < document.height; ++y)
    for (int32_t x = 0; x < document.width; ++x)
      engine().document.mask[size_t(y) * size_t(document.width) + x] = maskAt(x, y);
  const std::vector<uint8_t> masked = finalRender(engine(), 0);
  int32_t between = 0;
  for (int32_t y = 0; y < document.height; ++y) {
    for (int32_t x = 0; x < document.width; ++x) {
      for (int p = 0; p < document.colourPlanes; ++p) {
        // Samples are interleaved and rows have no padding here: (10, 2) in plane 1 is at (2 x 300
        // + 10) x 3 + 1 = 1831.
        const size_t at = (size_t(y) * size_t(document.width) + size_t(x)) * size_t(document.colourPlanes) + size_t(p);
        const int32_t m = maskAt(x, y), from = source[at], to = unmasked[at], got = masked[at];
        if (m == 0) {
          ASSERT_EQ(got, from) << x << ", " << y;
        } else if (m == 255) {
          ASSERT_EQ(got, to) << x << ", " << y;
        } else {
          ASSERT_GE(got, std::min(from, to) - 1) << x << ", " << y;
          ASSERT_LE(got, std::max(from, to) + 1) << x << ", " << y;
          // Where source and sun agree the range test says little, so such samples are not counted
          // as evidence.
          between += from != to;
        }
      }
    }
  }
  EXPECT_GT(between, 0) << "no half-selected pixel was lit";
}

// A transparency plane the filter case does not let us edit is served but never written: it
// keeps the document's values, while the colours get the same sun as without the plane.
TEST_F(RenderDriverTest, AServedPlaneTheFilterMayNotEditKeepsItsSamples) {
  useRamp(300, 140, kPiModeRgb);
  const std::vector<uint8_t> flat = engine().document.pixels;
  const std::vector<uint8_t> flatRendered = finalRender(engine(), 0);

  // The last argument adds the transparency plane, so a pixel here takes four samples against
  // three in the flat document.
  EngineDocument layered = makeDocument(300, 140, kPiModeRgb, true);
  for (int32_t y = 0; y < 140; ++y)
    for (int32_t x = 0; x < 300; ++x) {
      for (int p = 0; p < 3; ++p)
        writeDocumentSample(layered, x, y, p, flat[(size_t(y) * 300 + size_t(x)) * 3 + size_t(p)]);
      // The values vary, with (100, 10) getting 350 % 256 = 94, so a plane that was cleared,
      // filled or shifted would show.
      writeDocumentSample(layered, x, y, 3, double((x * 3 + y * 5) % 256));
    }
  const std::vector<uint8_t> before = layered.pixels;
  engine().document = layered;
  engine().controls.filterCase = kPiCaseFlatImageNoSelection;
  const std::vector<uint8_t> rendered = finalRender(engine(), 0);
  for (size_t pixel = 0; pixel < size_t(300) * 140; ++pixel) {
    ASSERT_EQ(rendered[pixel * 4 + 3], before[pixel * 4 + 3]) << "pixel " << pixel;
    // Pixel 1 has its colours at 4 to 6 in the layered result and at 3 to 5 in the flat one.
    // Equality despite the varied transparency shows that the plane does not enter the blend
    // either.
    for (size_t p = 0; p < 3; ++p) ASSERT_EQ(rendered[pixel * 4 + p], flatRendered[pixel * 3 + p]) << "pixel " << pixel;
  }
}

}  // namespace

}  // namespace corvantix::hosts
