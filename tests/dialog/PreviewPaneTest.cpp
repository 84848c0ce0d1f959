// The preview pane driven with real mouse events: fit zoom, the zoom buttons, the pan, clicks that
// place the sun, and the host without reduced input.
#include <algorithm>
#include <cstdlib>

#include "dialog/DialogParts.h"
#include "dialog/PreviewPane.h"
#include "host/RunState.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Drawing.h"
#include "tests/dialog/MainDialogFixture.h"

namespace corvantix::dialog {
namespace {

// Drives the preview pane inside a running main dialog: each test loads a document into the
// plugin's host engine, hands steps to runDialog, and the steps click, press and move while
// reading the live settings and render state through callContext. A zoom of n shows every n-th
// image pixel, so 4 is the 25% view, and pans are kept in image pixels rather than pane pixels.
// The helpers turn that state into captions, image points and render counts that the tests compare
// before and after an action. The last test sets the preview buffer against the document that the
// OK button writes.
constexpr int32_t kZoomIn = 32, kZoomOut = 33, kHundred = 34;
// The image box covers x 421 to 940 and y 0 to 374 in pane coordinates, so its middle is 421 + 260
// and 375 / 2.
constexpr ui::Point kPaneMiddle{681, 187};

// Preview renders, counted at the dispatcher's block requests: a pan step fetches through the
// source copy, never through them.
int32_t renderBlocks = 0;
// The dispatcher's own request function, filled in by countRenders before countingRequest can be
// reached.
PiResult (*forwardRequest)(const Rect&, const HostSampling&) = nullptr;
PiResult countingRequest(const Rect& block, const HostSampling& sampling) {
  ++renderBlocks;
  return forwardRequest(block, sampling);
}
// Resets the count and puts countingRequest in front of the real function. The comparison matters
// because the steps of one dialog call this repeatedly: saving countingRequest as its own forward
// target would make it call itself without end.
void countRenders(ui::Dialog& dialog) {
  renderBlocks = 0;
  if (SessionOf(dialog).host.services.jobs.requestBlock != countingRequest) {
    forwardRequest = SessionOf(dialog).host.services.jobs.requestBlock;
    SessionOf(dialog).host.services.jobs.requestBlock = countingRequest;
  }
}

// Both accessors return references into the running call, so a reference taken once in a step
// follows later clicks and drags. A value needed for a before-and-after comparison has to be
// copied.
const RenderRun& preview() { return callContext.runState->render; }
const SettingsRecord& current() { return *callContext.settings; }
// The 100% button doubles as the zoom readout: its text is 100 divided by the zoom, rounded down,
// so zoom 3 reads "33%".
std::string caption(ui::Dialog& dialog) { return ui::controlText(dialog, kHundred); }

// The image column in the middle of the box.
int32_t middleX() {
  // The pan is first rounded down to a multiple of the zoom, as the reduced picture starts on a
  // whole reduced pixel. With a pan of 221 at zoom 3 and a 520 pixel wide picture this is 73 * 3 +
  // 520 * 3 / 2 = 999.
  const SettingsRecord& s = current();
  return (s.panX / s.previewZoom) * s.previewZoom + preview().proxyWidth * s.previewZoom / 2;
}
int32_t middleY() {
  const SettingsRecord& s = current();
  return (s.panY / s.previewZoom) * s.previewZoom + preview().proxyHeight * s.previewZoom / 2;
}

// A complete pan in one move. Tests that look at the state while the button is still down call
// press and moveTo themselves.
void drag(ui::Dialog& dialog, ui::Point from, int32_t dx, int32_t dy) {
  press(dialog, from);
  moveTo(dialog, {from.x + dx, from.y + dy});
  release(dialog, {from.x + dx, from.y + dy});
}

// The box is 520 x 375, and the larger of the two ratios, rounded up, decides. For 5201 x 10 the
// width needs 5201 / 520, just over 10, hence 11; 300 x 376 misses by a single row and already
// needs 2.
TEST(FitZoom, IsTheSmallestZoomAtWhichTheFilterAreaFitsTheBox) {
  const struct {
    int32_t width, height, fit;
  } cases[] = {
      {120, 90, 1},  {520, 375, 1},   {521, 375, 2},   {524, 379, 2}, {522, 300, 2},
      {300, 376, 2}, {2000, 1500, 4}, {4000, 3000, 8}, {1, 1, 1},     {5201, 10, 11},
  };
  for (const auto& c : cases) EXPECT_EQ(ComputeFitZoom(c.width, c.height), c.fit) << c.width << " x " << c.height;
}

TEST_F(MainDialogTest, AnImageNoLargerThanTheBoxShowsWholeCentredWithWhiteMarginsAndNoZoom) {
  const struct {
    int32_t width, height;
    int32_t fit, shownWidth, shownHeight;
    const char* caption;
  } cases[] = {
      {120, 90, 1, 120, 90, "100%"},
      {520, 375, 1, 520, 375, "100%"},
      {522, 300, 2, 261, 150, "50%"},  // wider than the box: whole at fit zoom, not cut off
  };
  for (const auto& c : cases) {
    plugin.engine->document = hosts::rampDocument(c.width, c.height, kPiModeRgb);
    // The second step sees the face painted.
    runDialog(
        {[](ui::Dialog&) {},
         [&](ui::Dialog& dialog) {
           // The fit zoom is worked out for the document and the dialog opens at it, so both
           // values have to agree before any button is used.
           EXPECT_EQ(runState(SessionOf(dialog)).fitZoom, c.fit) << c.width;
           EXPECT_EQ(current().previewZoom, c.fit);
           EXPECT_EQ(preview().proxyWidth, c.shownWidth) << c.width;
           EXPECT_EQ(preview().proxyHeight, c.shownHeight) << c.width;
           EXPECT_EQ(caption(dialog), c.caption);
           // Zoom in and 100% have nothing to do when the fit zoom is already 1, and zoom out is
           // off in all three cases because the dialog opens at the coarsest zoom allowed.
           EXPECT_EQ(ui::controlEnabled(dialog, kZoomIn), c.fit != 1) << c.width;
           EXPECT_FALSE(ui::controlEnabled(dialog, kZoomOut));
           EXPECT_EQ(ui::controlEnabled(dialog, kHundred), c.fit != 1) << c.width;
           // The image centred in the pane, every pixel from the preview buffer.
           const int32_t x0 = (1362 - c.shownWidth) / 2, y0 = (375 - c.shownHeight) / 2;
           // 1362 is twice the box's middle column, 681. A picture 120 wide therefore starts at x
           // 621, and one 90 high starts at y 142.
           const RenderRun& run = preview();
           // Two opposite corners and a point in row 7 are enough to catch a shifted, cropped or
           // wrongly strided picture.
           for (const ui::Point p : {ui::Point{0, 0}, {c.shownWidth - 1, c.shownHeight - 1}, {c.shownWidth / 2, 7}}) {
             // The buffer is planar: i is the pixel's place within one plane, and the red, green
             // and blue planes follow each other at proxyPlaneSize. They are packed here into the
             // 0xRRGGBB form that facePixel is compared with.
             const size_t i = size_t(p.y) * size_t(run.proxyWidth) + size_t(p.x);
             const ui::Rgb expected = ui::Rgb(run.proxyPixels[i]) << 16 |
                                      ui::Rgb(run.proxyPixels[run.proxyPlaneSize + i]) << 8 |
                                      run.proxyPixels[2 * run.proxyPlaneSize + i];
             EXPECT_EQ(ui::facePixel(dialog, {x0 + p.x, y0 + p.y}), expected) << c.width << " at " << p.x << "," << p.y;
           }
           // Row 150 lies beside the picture in both narrow cases: it spans rows 142 to 231 for
           // the first document and 112 to 261 for the third.
           if (c.shownWidth < 520) {
             EXPECT_EQ(ui::facePixel(dialog, {x0 - 1, 150}), 0xFFFFFFu) << "white margin";
           }
           // The first row under the picture, at the box's middle column.
           if (c.shownHeight < 375) {
             EXPECT_EQ(ui::facePixel(dialog, {681, y0 + c.shownHeight}), 0xFFFFFFu);
           }
           // The frame lies one pixel outside the box on the left, right and bottom: columns 420
           // and 941 and row 375.
           for (const ui::Point frame : {ui::Point{420, 100}, {941, 100}, {600, 375}})
             EXPECT_EQ(ui::facePixel(dialog, frame), 0x000000u) << "black frame at " << frame.x << "," << frame.y;
           click(dialog, kCancelId);
         }});
  }
}

// Walks the zoom from 4 down to 1 and back in a single dialog, so that rounding which added up
// from step to step would show as drift.
TEST_F(MainDialogTest, ZoomingInKeepsTheMiddleImagePointAndZoomingBackOutResetsThePan) {
  plugin.engine->document = hosts::rampDocument(2000, 1500, kPiModeRgb);
  const struct {
    int32_t button;
    int32_t zoom;
    const char* caption;
    bool inEnabled, outEnabled;
  } steps[] = {
      {kZoomIn, 3, "33%", true, true},    {kZoomIn, 2, "50%", true, true},
      {kZoomIn, 1, "100%", false, true},  {kZoomIn, 1, "100%", false, true},  // nothing below 100 %
      {kZoomOut, 2, "50%", true, true},   {kZoomOut, 3, "33%", true, true},
      {kZoomOut, 4, "25%", true, false},  {kZoomOut, 4, "25%", true, false},  // nothing beyond the fit zoom
      {kHundred, 1, "100%", false, true},
  };
  EXPECT_EQ(runDialog({[&](ui::Dialog& dialog) {
              EXPECT_EQ(runState(SessionOf(dialog)).fitZoom, 4);
              EXPECT_EQ(caption(dialog), "25%");
              EXPECT_TRUE(ui::controlEnabled(dialog, kZoomIn));
              EXPECT_FALSE(ui::controlEnabled(dialog, kZoomOut));
              EXPECT_TRUE(ui::controlEnabled(dialog, kHundred));
              // At the fit zoom the whole image is shown without a pan, so the middle is 500 * 4 /
              // 2 = 1000 across and 375 * 4 / 2 = 750 down.
              EXPECT_EQ(middleX(), 1000);
              EXPECT_EQ(middleY(), 750);
              for (const auto& step : steps) {
                // These are copies, since the click below changes the settings they are read from.
                const int32_t zoomBefore = current().previewZoom;
                const int32_t middleXBefore = middleX(), middleYBefore = middleY();
                const int32_t rendersBefore = renders();
                // A disabled button ignores the click; its command would do nothing either.
                if (ui::controlEnabled(dialog, step.button))
                  click(dialog, step.button);
                else
                  EXPECT_FALSE(OnZoomCommand(SessionOf(dialog), step.button));
                EXPECT_EQ(current().previewZoom, step.zoom) << step.button << " from " << zoomBefore;
                // The repeated steps at either end leave the zoom alone and must not cost a render
                // either.
                EXPECT_EQ(renders() > rendersBefore, step.zoom != zoomBefore) << "a change renders";
                EXPECT_EQ(caption(dialog), step.caption);
                EXPECT_EQ(ui::controlEnabled(dialog, kZoomIn), step.inEnabled) << step.zoom;
                EXPECT_EQ(ui::controlEnabled(dialog, kZoomOut), step.outEnabled) << step.zoom;
                // The same image point within a pixel of the coarser zoom; at the fit zoom the pan resets.
                const int32_t within = step.zoom == 4 ? 8 : std::max(zoomBefore, step.zoom);
                // Compared with the step before, the middle may move by one pixel of the coarser
                // zoom, for example 3 image pixels between zooms 3 and 2. Returning to zoom 4
                // drops the remaining pan, so 8 is allowed there.
                EXPECT_NEAR(middleX(), middleXBefore, within) << step.zoom;
                EXPECT_NEAR(middleY(), middleYBefore, within) << step.zoom;
                // Compared with the image's own middle, so that small errors within the limit
                // above cannot add up over the walk.
                EXPECT_NEAR(middleX(), 1000, 8) << step.zoom;
                EXPECT_NEAR(middleY(), 750, 8) << step.zoom;
                if (step.zoom == 4) {
                  EXPECT_EQ(current().panX, 0) << "back at the fit zoom";
                  EXPECT_EQ(current().panY, 0);
                }
              }
              click(dialog, kOkId);
            }}),
            kPiNoError);
}

// The pan moves against the pointer, multiplied by the zoom: dragging 10 pixels to the right at
// zoom 2 lowers panX by 20. While the button is down only source pixels are shown; the glow is
// rendered once the button is up.
TEST_F(MainDialogTest, ADragPansByTheZoomTimesThePointerWithoutRenderingAndTheReleaseRendersOnce) {
  plugin.engine->document = hosts::rampDocument(2000, 1500, kPiModeRgb);
  const struct {
    int32_t zoomIns;  // from the fit zoom 4
    int32_t dx, dy;
    int32_t panXChange, panYChange;
  } cases[] = {
      {3, 10, 0, -10, 0},   // 100 %: the image follows the pointer
      {2, 10, 0, -20, 0},   // 50 %
      {2, -7, 5, 14, -10},  // both ways
      {1, 250, 0, 0, 0},    // 33 %: clamped at the left edge, set below
  };
  std::vector<Step> steps;
  for (const auto& c : cases) {
    // c is captured by value because the steps run inside runDialog, after this loop and its
    // reference are gone.
    steps.push_back([&, c](ui::Dialog& dialog) {
      click(dialog, kHundred);
      // Going to 100% first gives each case the same start whatever the case before it left
      // behind. Three zoomIns then need no zoom out, two need one (zoom 2), and one needs two
      // (zoom 3).
      for (int32_t i = 0; i < 3 - c.zoomIns; ++i) click(dialog, kZoomOut);
      const int32_t panX = current().panX, panY = current().panY;
      // Counting starts after the zoom clicks, which render themselves.
      countRenders(dialog);
      const int32_t shown = plugin.engine->counters.displayPixelsCalls;
      press(dialog, kPaneMiddle);
      EXPECT_EQ(current().dragControl, kPreviewAreaId);
      // The drag is split in two so that an intermediate step is shown too. The final pan must
      // depend on the whole distance from the press, not on the sum of rounded halves: -7 / 2 is
      // -3, yet panX must change by 14.
      moveTo(dialog, {kPaneMiddle.x + c.dx / 2, kPaneMiddle.y + c.dy / 2});
      moveTo(dialog, {kPaneMiddle.x + c.dx, kPaneMiddle.y + c.dy});
      EXPECT_EQ(renderBlocks, 0) << "a pan step never renders";
      EXPECT_GE(plugin.engine->counters.displayPixelsCalls, shown + 2) << "each step shows its picture";
      EXPECT_EQ(ui::currentCursor().picture.hotX, 8) << "the closed hand";
      // Only the 250 pixel case runs into the edge; the others have room and must match to the
      // pixel.
      const int32_t expectedX = c.dx > 200 ? 0 : panX + c.panXChange;
      EXPECT_EQ(current().panX, expectedX) << c.dx << " at zoom " << current().previewZoom;
      EXPECT_EQ(current().panY, panY + c.panYChange) << c.dy;
      // Read before the release, because a release without movement would place the sun and one
      // after a drag must not.
      const int32_t centreX = current().xCenterPixel;
      release(dialog, {kPaneMiddle.x + c.dx, kPaneMiddle.y + c.dy});
      EXPECT_GT(renderBlocks, 0) << "the release renders with the sun";
      EXPECT_EQ(current().dragControl, -1);
      EXPECT_EQ(current().xCenterPixel, centreX) << "a pan does not move the sun";
    });
  }
  steps.push_back([](ui::Dialog& dialog) { click(dialog, kCancelId); });
  EXPECT_EQ(runDialog(steps), kPiUserCancelled);
}

// At the fit zoom there is nothing to pan, so the press itself places the sun. When zoomed in, a
// press may be the start of a pan, so the sun waits for a release without movement.
TEST_F(MainDialogTest, AClickPlacesTheSunWhereItWasAndLeavesTheUndoHistoryAlone) {
  const struct {
    int32_t width, height;
    int32_t zoomIns;  // from the fit zoom
    ui::Point at;
  } cases[] = {
      {120, 90, 0, {631, 162}},    // at fit zoom: at the press
      {100, 300, 0, {500, 100}},   // in the margin left of a narrow image
      {2000, 1500, 2, {600, 50}},  // zoomed: at a release without movement
      {2000, 1500, 3, {900, 370}},
  };
  for (const auto& c : cases) {
    plugin.engine->document = hosts::rampDocument(c.width, c.height, kPiModeRgb);
    runDialog({[&](ui::Dialog& dialog) {
      for (int32_t i = 0; i < c.zoomIns; ++i) click(dialog, kZoomIn);
      const SettingsRecord& s = current();
      // Maps the pane to the image. For the 120 x 90 document the picture starts at x 419 + 404 /
      // 2 = 621 and y -2 + 289 / 2 = 142, so a press at 631, 162 means image point 10, 20. A
      // picture filling the box starts at 421, 0.
      const int32_t x0 = 419 + std::max(0, 524 - preview().proxyWidth) / 2;
      const int32_t y0 = -2 + std::max(0, 379 - preview().proxyHeight) / 2;
      // Worked out before the press, from the zoom and pan the click will meet. A point left of
      // the picture gives a negative result: for the 100 pixel wide image it is 500 - 631 = -131.
      const int32_t expectedX = (c.at.x - x0) * s.previewZoom + s.panX;
      const int32_t expectedY = (c.at.y - y0) * s.previewZoom + s.panY;
      const int32_t undoIndex = workAreaOf(*callContext.runState)->undo.undoIndex;
      const int32_t before = renders();
      press(dialog, c.at);
      // In the zoomed cases the sun must still be elsewhere after the press, so those points are
      // chosen away from its opening position.
      EXPECT_EQ(s.xCenterPixel == expectedX, c.zoomIns == 0) << "at fit zoom the press places it";
      release(dialog, c.at);
      EXPECT_EQ(s.xCenterPixel, expectedX) << c.width;
      EXPECT_EQ(s.yCenterPixel, expectedY) << c.width;
      // The centre is kept twice, in pixels and as a fraction of the image, and both have to
      // follow the click.
      EXPECT_FLOAT_EQ(s.xCenter, float(double(expectedX) / c.width));
      EXPECT_FLOAT_EQ(s.yCenter, float(double(expectedY) / c.height));
      EXPECT_GT(renders(), before);
      // An undo state holds no sun centre: a step for the click would only push out the older one.
      EXPECT_EQ(workAreaOf(*callContext.runState)->undo.undoIndex, undoIndex) << "no undo step";
      click(dialog, kOkId);
    }});
    // The sun may lie outside the image: -131 / 100 must survive the OK button as about -1.31 and
    // not be clamped to 0.
    if (c.width == 100) {
      EXPECT_LT(keptSettings().xCenter, 0.0f) << "left of the image";
    }
  }
}

// An editor's selection away from the image origin: a pan step shows the region the render asked for.
TEST_F(MainDialogTest, APanStepFetchesTheRenderedRegionOfAFilterRectangleInsideTheImage) {
  plugin.engine->document = hosts::rampDocument(2000, 1500, kPiModeRgb);
  // The order is top, left, bottom, right, which gives an area 1600 wide and 1200 high whose left
  // edge is column 203 and top edge row 100.
  plugin.engine->controls.filterArea = {100, 203, 1300, 1803};
  EXPECT_EQ(runDialog({[&](ui::Dialog& dialog) {
              click(dialog, kHundred);
              // A finished drag first, so that the step under test starts from a pan that a
              // release has already rendered.
              drag(dialog, kPaneMiddle, -10, -10);
              press(dialog, kPaneMiddle);
              // The button stays down, so the buffer still holds this step's plain source pixels
              // and can be compared with the document. After the release it would hold the
              // rendered glow.
              moveTo(dialog, {kPaneMiddle.x - 3, kPaneMiddle.y - 4});  // the step under test
              const SettingsRecord& s = current();
              const RenderRun& run = preview();
              // The bounds have to be those of the rectangle, since the expected samples below are
              // offset by the same 203 and 100.
              ASSERT_EQ(run.previewBounds.left, 203);
              ASSERT_EQ(run.previewBounds.top, 100);
              int32_t mismatches = 0;
              // Strides of 17 and 13 spread the samples over the picture without reading every
              // pixel; a wrong origin or row length would still show on the ramp.
              for (int32_t y = 0; y < run.proxyHeight; y += 17)
                for (int32_t x = 0; x < run.proxyWidth; x += 13)
                  for (int plane = 0; plane < 3; ++plane) {
                    const double expected =
                        hosts::readDocumentSample(plugin.engine->document, 203 + x + s.panX, 100 + y + s.panY, plane);
                    const uint8_t got = run.proxyPixels[size_t(plane) * size_t(run.proxyPlaneSize) +
                                                        size_t(y) * size_t(run.proxyWidth) + size_t(x)];
                    mismatches += got != uint8_t(expected);
                  }
              EXPECT_EQ(mismatches, 0);
              release(dialog, {kPaneMiddle.x - 3, kPaneMiddle.y - 4});
              click(dialog, kCancelId);
            }}),
            kPiUserCancelled);
}

// Without reduced input the host cannot deliver a smaller picture, so zoom 1 is the only one
// available and the part that does not fit is reached by dragging.
TEST_F(MainDialogTest, AHostWithoutReducedInputShowsTheImageAt100PercentWithTheZoomButtonsDisabled) {
  const struct {
    bool sampling;
    int32_t zoom;
    const char* caption;
    bool zoomInEnabled, hundredEnabled;
  } cases[] = {{true, 4, "25%", true, true}, {false, 1, "100%", false, false}};
  for (const auto& c : cases) {
    plugin.engine->document = hosts::rampDocument(2000, 1500, kPiModeRgb);
    plugin.engine->controls.noSamplingSupport = !c.sampling;
    runDialog({[&](ui::Dialog& dialog) {
      EXPECT_EQ(current().previewEnabled, 1) << "the preview renders on both hosts";
      EXPECT_EQ(current().previewZoom, c.zoom) << c.sampling;
      EXPECT_EQ(caption(dialog), c.caption);
      EXPECT_EQ(ui::controlEnabled(dialog, kZoomIn), c.zoomInEnabled);
      EXPECT_FALSE(ui::controlEnabled(dialog, kZoomOut));
      EXPECT_EQ(ui::controlEnabled(dialog, kHundred), c.hundredEnabled);
      // This is more than a check: on the sampling host it switches to 100%, which the lines below
      // rely on. At 25% the picture would be 500 wide, not 520.
      EXPECT_EQ(OnZoomCommand(SessionOf(dialog), kHundred), c.sampling);
      // The filter rectangle's top-left at the box's; still panned by dragging.
      EXPECT_EQ(preview().previewBounds.left, 0);
      EXPECT_EQ(preview().proxyWidth, 520);
      drag(dialog, kPaneMiddle, -10, -6);
      // Going to 100% centres the view at 1000 - 260 = 740 and 750 - 187 = 563, and the drag adds
      // 10 and 6. The other host never zoomed, so its pan starts at 0.
      EXPECT_EQ(current().panX, c.sampling ? 750 : 10) << c.sampling;
      EXPECT_EQ(current().panY, c.sampling ? 569 : 6);
      EXPECT_EQ(plugin.engine->lastResult, kPiNoError);
      click(dialog, kOkId);
    }});
    EXPECT_EQ(keptSettings().previewEnabled, 1);
  }
}

}  // namespace
}  // namespace corvantix::dialog

namespace corvantix::dialog {
namespace {

// The sample value that stands for 1.0 at each depth. Dividing by it brings all three modes to one
// range, in which they can be put over the same board.
double fullScale(const hosts::EngineDocument& document) {
  return document.depth == 8 ? 255.0 : document.depth == 16 ? 32768.0 : 1.0;
}

// The preview at 100 % is the output the OK button writes, as its 8-bit copy shows it over the
// preview's checkerboard: 8-pixel squares of 1.0 and 0.8 grey.
TEST_F(MainDialogTest, ThePreviewAt100PercentIsTheFinalRenderOverTheCheckerboard) {
  const struct {
    int16_t mode;
    bool transparency;
    // Samples one 8-bit step off, in thousandths at most: where the board shows, the output's
    // colour and alpha were truncated to its own scale before they are put over it here. With
    // an 8-bit layer that is one sample in five under "composite", whose glow lies over it.
    int32_t offPerMille;
  } cases[] = {
      {kPiModeRgb, false, 0},  {kPiModeRgb48, false, 0}, {kPiModeRgb96, false, 0},
      {kPiModeRgb, true, 200}, {kPiModeRgb48, true, 2},  {kPiModeRgb96, true, 0},
  };
  for (const auto& c : cases) {
    // The colours are the same ramp with and without transparency, so the two halves of the table
    // differ only in the alpha plane and the glue setting.
    hosts::EngineDocument source = hosts::rampDocument(120, 90, c.mode);
    if (c.transparency) {
      source = hosts::makeDocument(120, 90, c.mode, true);
      const hosts::EngineDocument ramp = hosts::rampDocument(120, 90, c.mode);
      for (int32_t y = 0; y < 90; ++y)
        for (int32_t x = 0; x < 120; ++x) {
          for (int p = 0; p < 3; ++p)
            hosts::writeDocumentSample(source, x, y, p, hosts::readDocumentSample(ramp, x, y, p));
          // Alpha runs through 50 steps from clear to opaque: x 10, y 20 gives 50 % 50 = 0, and x
          // 9, y 20 gives 49 / 49 = 1.
          hosts::writeDocumentSample(source, x, y, 3, fullScale(source) * ((x + 2 * y) % 50) / 49.0);
        }
    }
    plugin.engine->document = source;
    // Set anew for each case, so that the glue of one case does not reach the next.
    opening = defaultSettings();
    // Composite lets the glow thin out to transparency, so that the board shows through.
    if (c.transparency) opening.glue = 11;
    std::vector<uint8_t> shown;
    int32_t width = 0, height = 0;
    EXPECT_EQ(runDialog({[&](ui::Dialog& dialog) {
                const RenderRun& run = preview();
                ASSERT_EQ(current().previewZoom, 1);
                width = run.proxyWidth;
                height = run.proxyHeight;
                // Copied while the dialog is open, so that the comparison does not depend on what
                // becomes of the buffer after OK.
                shown.assign(run.proxyPixels, run.proxyPixels + run.proxyTotalSize);
                click(dialog, kOkId);
              }}),
              kPiNoError);
    ASSERT_EQ(width, 120);
    ASSERT_EQ(height, 90);
    // OK has written the result into the document, so from here on it is the output and no longer
    // the ramp loaded above.
    const hosts::EngineDocument& output = plugin.engine->document;
    const double full = fullScale(output);
    int32_t worst = 0, off = 0, boardShows = 0;
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        // Bit 3 of x ^ y changes every 8 pixels in either direction: 0, 0 is white, 8, 0 is grey
        // and 8, 8 is white again.
        const double k = ((x ^ y) & 8) == 0 ? 1.0 : 0.8;
        const double alpha =
            c.transparency ? std::clamp(hosts::readDocumentSample(output, x, y, 3) / full, 0.0, 1.0) : 1.0;
        boardShows += alpha < 0.9;
        for (int p = 0; p < 3; ++p) {
          // Samples of the deeper modes can lie outside 0 to 1, so they are clamped before they
          // are turned into a byte.
          const double colour = std::clamp(hosts::readDocumentSample(output, x, y, p) / full, 0.0, 1.0);
          // An opaque byte must come back as itself, not a rounding below it.
          const int32_t expected = int32_t(255.0 * (alpha * (colour - k) + k) + 1e-6);
          const int32_t got = shown[size_t(p) * size_t(width * height) + size_t(y) * size_t(width) + size_t(x)];
          worst = std::max(worst, std::abs(got - expected));
          off += got != expected;
        }
      }
    const char* kind = c.transparency ? " with transparency" : "";
    // No sample may be more than one step off, and the share that is off at all is limited as
    // well. For 2 per mille of 120 * 90 * 3 = 32400 samples that allows 64.
    EXPECT_LE(worst, 1) << "mode " << c.mode << kind;
    EXPECT_LE(off * 1000, c.offPerMille * width * height * 3) << "mode " << c.mode << kind << ": " << off << " off";
    // Guards against an empty comparison: if the output were opaque nearly everywhere, the board
    // would never be tested.
    if (c.transparency && c.mode != kPiModeRgb96) {
      EXPECT_GT(boardShows, 100) << "the board shows through somewhere";
    }
  }
}

}  // namespace
}  // namespace corvantix::dialog
