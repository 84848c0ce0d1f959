// Saving and restoring the host's request around an export: back in the dialog, the render
// geometry is the preview's again.
#include <gtest/gtest.h>

#include "image/RenderMode.h"
#include "render/HostState.h"
#include "render/RenderArea.h"

namespace corvantix {
namespace {

// The callbacks below read and write this one variable, so it holds whatever was requested last.
RequestRects hostRects{};
// Rect runs top, left, bottom, right, so the image is 2000 wide and 1500 high; the preview at zoom
// 4 is 500 by 375.
HostImage image() { return {DepthClass::eightBit, 3, false, Rect{0, 0, 1500, 2000}, nullptr, 0}; }
RequestRects requestRects() { return hostRects; }
void setRequestRects(const RequestRects& rects) { hostRects = rects; }
void requestRenderArea(const Rect& area, int32_t) { hostRects = {area, area, area}; }

TEST(HostState, RestoringADialogStateGivesThePreviewItsRenderGeometryBack) {
  RenderHost host{};
  host.image = image;
  host.requestRects = requestRects;
  host.setRequestRects = setRequestRects;
  host.requestRenderArea = requestRenderArea;
  const struct {
    int32_t renderMode;
    int32_t filterWidth;  // after the restore
  } cases[] = {{kRenderPreview, 500}, {kRenderFinal, 2000}};
  for (const auto& c : cases) {
    SettingsRecord settings{};
    RenderRun run{};
    run.previewBounds = {0, 0, 375, 500};
    settings.renderMode = c.renderMode;
    setupRenderArea(settings, run, host, run.previewBounds, 4);
    // The state has to be saved before the mode changes and the final area is set up, or the
    // restore would bring back the export's geometry.
    const HostState kept = saveHostState(settings, run, host);
    settings.renderMode = kRenderBuffer;
    setupFinalArea(settings, run, host);  // as an export does
    restoreHostState(kept, settings, run, host);
    EXPECT_EQ(settings.previewZoom, 4);
    EXPECT_EQ(settings.renderMode, c.renderMode);
    // The geometry follows the restored mode, not the request: the final mode gives the full width
    // of 2000 although the host's rectangle still ends at 500.
    EXPECT_EQ(run.filterWidth, c.filterWidth) << c.renderMode;
    EXPECT_EQ(run.renderLastRow, c.renderMode == kRenderPreview ? 374 : 1499);
    EXPECT_EQ(hostRects.in.right, 500) << "the host's request as it was";
  }
}

}  // namespace
}  // namespace corvantix
