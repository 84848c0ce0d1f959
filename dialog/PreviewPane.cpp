/*
 * Works out which part of the reduced filter area the pane shows, renders the sun into a buffer of
 * that size and paints it centred in a black frame. StartPreviewGeometry has to run first, since
 * PreviewGeometry limits the image by the box size stored there. RenderPreview and DrawPreview
 * each call PreviewGeometry again, so both work from the current zoom. The sizes and the pixel
 * buffer live in the session's RenderRun, where RenderPreview replaces the buffer on each run.
 */
#include "dialog/PreviewPane.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "dialog/DialogSession.h"
#include "dialog/HostDisplay.h"
#include "dialog/PreviewPaneParts.h"
#include "image/RectHelpers.h"
#include "platform/ui/Drawing.h"
#include "render/RenderArea.h"
#include "render/RenderSun.h"

namespace corvantix::dialog {
namespace {

int32_t ceilDiv(int32_t a, int32_t b) { return (a + b - 1) / b; }

// Where DrawPreview puts the image's top-left.
ui::Point imageOrigin(DialogSession& session) {
  // The area's edges add up to 1362 and 375, so an image of 520 x 375 starts at (421, 0), the
  // box's own corner, and one 500 wide starts at x 431.
  const RenderRun& run = *session.run.render;
  return {(kPreviewArea.left + kPreviewArea.right - run.proxyWidth) / 2,
          (kPreviewArea.top + kPreviewArea.bottom - run.proxyHeight) / 2};
}

}  // namespace

bool hasPreviewServices(DialogSession& session) {
  const MainDialogHost& host = session.host;
  return host.hasAdvanceState && host.displayPixels && host.samplingSupport;
}

Rect filterArea(DialogSession& session) { return session.run.render->filterArea; }

// Takes the larger of the two axis ratios, rounded up so that nothing sticks out: 2000 x 1000
// against the 520 x 375 box gives 4 and 3, hence 4. An empty area gives 1, which keeps the zoom
// usable as a divisor.
int32_t ComputeFitZoom(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return 1;
  // Against the box, not the drawing rectangle: the image is cropped to the box.
  const int32_t boxWidth = ui::width(kPreviewBox), boxHeight = ui::height(kPreviewBox);
  return std::max({1, ceilDiv(width, std::min(width, boxWidth)), ceilDiv(height, std::min(height, boxHeight))});
}

void StartPreviewGeometry(DialogSession& session) {
  DialogRunState& state = runState(session);
  const Rect filter = filterArea(session);
  state.fitZoom = ComputeFitZoom(rectWidth(filter), rectHeight(filter));
  // Zoom 1 is the largest the image gets, so a small filter area caps the box: 300 pixels wide
  // gives 300, not 520.
  state.boxWidth = std::min(ui::width(kPreviewBox), std::max(0, rectWidth(filter)));
  state.boxHeight = std::min(ui::height(kPreviewBox), std::max(0, rectHeight(filter)));
  SettingsRecord& s = settings(session);
  s.previewZoom = state.fitZoom;
  s.panX = s.panY = 0;
  PreviewGeometry(session, s.previewZoom);
}

// The zoom must be at least 1, as the edges are divided by it. An area 2000 wide becomes 500 at
// zoom 4; at zoom 3 it becomes 666, which is cut to 520.
void PreviewGeometry(DialogSession& session, int32_t zoom) {
  SettingsRecord& s = settings(session);
  if (!hasPreviewServices(session)) s.previewZoom = zoom = 1;
  const Rect filter = filterArea(session);
  Rect bounds{filter.top / zoom, filter.left / zoom, filter.bottom / zoom, filter.right / zoom};
  bounds.right = std::min(bounds.right, bounds.left + runState(session).boxWidth);
  bounds.bottom = std::min(bounds.bottom, bounds.top + runState(session).boxHeight);
  RenderRun& run = *session.run.render;
  run.previewBounds = bounds;
  run.proxyWidth = std::max(0, rectWidth(bounds));
  run.proxyHeight = std::max(0, rectHeight(bounds));
  run.proxyPlaneSize = run.proxyWidth * run.proxyHeight;
  if (hostResult(session.host.services.jobs) == kPiNoError)
    setupRenderArea(s, run, session.host.services, bounds, zoom);
}

void RenderPreview(DialogSession& session) {
  applyCursorMode(session, CursorMode::wait);
  SettingsRecord& s = settings(session);
  PreviewGeometry(session, s.previewZoom);
  RenderRun& run = *session.run.render;
  std::free(run.proxyPixels);
  run.proxyPlanes = session.host.services.image().planes;
  run.proxyTotalSize = int32_t(run.proxyPlanes) * run.proxyPlaneSize;
  // An empty area or a failed allocation leaves null here, and then nothing is rendered.
  run.proxyPixels =
      run.proxyTotalSize > 0 ? static_cast<uint8_t*>(std::calloc(size_t(run.proxyTotalSize), 1)) : nullptr;
  s.renderMode = kRenderPreview;
  if (run.proxyPixels) renderSun(kRenderPreview, s, run, *session.run.work, session.host.services);
  applyCursorMode(session, CursorMode::arrow);
}

void DrawPreview(DialogSession& session) {
  ui::DeviceContext dc = ui::drawingContext(*session.dialog);
  ui::fillRect(dc, {kPreviewBox.left - 1, kPreviewBox.top - 1, kPreviewBox.right + 1, kPreviewBox.top}, 0x000000);
  ui::fillRect(dc, {kPreviewBox.left - 1, kPreviewBox.bottom, kPreviewBox.right + 1, kPreviewBox.bottom + 1}, 0x000000);
  ui::fillRect(dc, {kPreviewBox.left - 1, kPreviewBox.top, kPreviewBox.left, kPreviewBox.bottom}, 0x000000);
  ui::fillRect(dc, {kPreviewBox.right, kPreviewBox.top, kPreviewBox.right + 1, kPreviewBox.bottom}, 0x000000);
  // This updates proxyPlaneSize, while proxyTotalSize still dates from the last RenderPreview; a
  // mismatch between them reveals a stale buffer.
  PreviewGeometry(session, settings(session).previewZoom);
  const RenderRun& run = *session.run.render;
  const ui::Point at = imageOrigin(session);
  const ui::Rect image{at.x, at.y, at.x + run.proxyWidth, at.y + run.proxyHeight};
  ui::intersectClip(dc, kPreviewBox);
  // A buffer made for another geometry (the zoom changed, nothing rendered yet) is not shown.
  const bool matches = run.proxyTotalSize == int32_t(run.proxyPlanes) * run.proxyPlaneSize;
  if (run.proxyPixels && matches && session.host.displayPixels && !ui::isEmpty(image)) {
    const Rect& bounds = run.previewBounds;
    DisplayThroughHost(session, dc,
                       {run.proxyPixels,
                        {bounds.top, bounds.left, bounds.bottom, bounds.right},
                        run.proxyPlanes >= 3 ? kPiModeRgb : kPiModeGrayScale,
                        run.proxyWidth,
                        run.proxyPlaneSize},
                       at);
  }
  // With the image cut out of the clip region, the white fill reaches only the margins; otherwise
  // it would cover the picture just drawn.
  ui::excludeClip(dc, image);
  ui::fillRect(dc, kPreviewBox, 0xFFFFFF);
}

}  // namespace corvantix::dialog
