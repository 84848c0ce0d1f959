#include "dialog/PreviewPane.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "dialog/DialogSession.h"
#include "image/RectHelpers.h"
#include "platform/ui/Drawing.h"
#include "render/RenderSun.h"

namespace corvantix::dialog {
namespace {

// The pane's drawing rectangle and the box inside it that the image may occupy.
constexpr ui::Rect kPreviewArea{419, -2, 943, 377};
constexpr ui::Rect kPreviewBox{421, 0, 941, 375};
constexpr int32_t kZoomInId = 32, kZoomOutId = 33, kHundredPercentId = 34;

int32_t ceilDiv(int32_t a, int32_t b) { return (a + b - 1) / b; }

bool hasPreviewServices() {
  const MainDialogHost& host = session.host;
  return host.hasAdvanceState && host.displayPixels && host.samplingSupport;
}

Rect filterArea() { return session.run.render->filterArea; }

// Where DrawPreview puts the image's top-left.
ui::Point imageOrigin() {
  const RenderRun& run = *session.run.render;
  return {(kPreviewArea.left + kPreviewArea.right - run.proxyWidth) / 2,
          (kPreviewArea.top + kPreviewArea.bottom - run.proxyHeight) / 2};
}

}  // namespace

int32_t ComputeFitZoom(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return 1;
  const int32_t areaWidth = ui::width(kPreviewArea), areaHeight = ui::height(kPreviewArea);
  return std::max({1, ceilDiv(width, std::min(width, areaWidth)), ceilDiv(height, std::min(height, areaHeight))});
}

void StartPreviewGeometry() {
  DialogRunState& state = runState();
  const Rect filter = filterArea();
  state.fitZoom = ComputeFitZoom(rectWidth(filter), rectHeight(filter));
  state.boxWidth = std::min(ui::width(kPreviewBox), std::max(0, rectWidth(filter)));
  state.boxHeight = std::min(ui::height(kPreviewBox), std::max(0, rectHeight(filter)));
  SettingsRecord& s = settings();
  s.previewZoom = state.fitZoom;
  s.panX = s.panY = 0;
  PreviewGeometry(s.previewZoom);
}

void PreviewGeometry(int32_t zoom) {
  SettingsRecord& s = settings();
  if (!hasPreviewServices()) s.previewZoom = zoom = 1;
  const Rect filter = filterArea();
  Rect bounds{filter.top / zoom, filter.left / zoom, filter.bottom / zoom, filter.right / zoom};
  bounds.right = std::min(bounds.right, bounds.left + runState().boxWidth);
  bounds.bottom = std::min(bounds.bottom, bounds.top + runState().boxHeight);
  RenderRun& run = *session.run.render;
  run.previewBounds = bounds;
  run.proxyWidth = std::max(0, rectWidth(bounds));
  run.proxyHeight = std::max(0, rectHeight(bounds));
  run.proxyPlaneSize = run.proxyWidth * run.proxyHeight;
}

void RenderPreview() {
  applyCursorMode(CursorMode::wait);
  SettingsRecord& s = settings();
  PreviewGeometry(s.previewZoom);
  RenderRun& run = *session.run.render;
  std::free(run.proxyPixels);
  run.proxyPlanes = session.host.services.image().planes;
  run.proxyTotalSize = int32_t(run.proxyPlanes) * run.proxyPlaneSize;
  run.proxyPixels =
      run.proxyTotalSize > 0 ? static_cast<uint8_t*>(std::calloc(size_t(run.proxyTotalSize), 1)) : nullptr;
  s.renderMode = kRenderPreview;
  if (run.proxyPixels) renderSun(kRenderPreview, s, run, *session.run.work, session.host.services);
  applyCursorMode(CursorMode::arrow);
}

void DrawPreview() {
  ui::DeviceContext dc = ui::drawingContext(*session.dialog);
  ui::fillRect(dc, {kPreviewBox.left - 1, kPreviewBox.top - 1, kPreviewBox.right + 1, kPreviewBox.top}, 0x000000);
  ui::fillRect(dc, {kPreviewBox.left - 1, kPreviewBox.bottom, kPreviewBox.right + 1, kPreviewBox.bottom + 1}, 0x000000);
  ui::fillRect(dc, {kPreviewBox.left - 1, kPreviewBox.top, kPreviewBox.left, kPreviewBox.bottom}, 0x000000);
  ui::fillRect(dc, {kPreviewBox.right, kPreviewBox.top, kPreviewBox.right + 1, kPreviewBox.bottom}, 0x000000);
  PreviewGeometry(settings().previewZoom);
  const RenderRun& run = *session.run.render;
  const ui::Point at = imageOrigin();
  const ui::Rect image{at.x, at.y, at.x + run.proxyWidth, at.y + run.proxyHeight};
  ui::intersectClip(dc, kPreviewBox);
  if (run.proxyPixels && session.host.displayPixels && !ui::isEmpty(image)) {
    const Rect& bounds = run.previewBounds;
    PiPixelMap map{};
    map.version = 1;
    map.bounds = {bounds.top, bounds.left, bounds.bottom, bounds.right};
    map.imageMode = run.proxyPlanes >= 3 ? kPiModeRgb : kPiModeGrayScale;
    map.rowBytes = run.proxyWidth;
    map.colBytes = 1;
    map.planeBytes = run.proxyPlaneSize;
    map.baseAddr = run.proxyPixels;
    const ui::FaceView face = ui::faceView(dc);
    PiFramebuffer framebuffer{
        face.pixels,
        face.width,
        face.height,
        face.rowBytes,
        {face.clipBounds.top, face.clipBounds.left, face.clipBounds.bottom, face.clipBounds.right}};
    session.host.displayPixels(&map, &map.bounds, at.y, at.x, &framebuffer);
  }
  ui::excludeClip(dc, image);
  ui::fillRect(dc, kPreviewBox, 0xFFFFFF);
}

void RefreshZoomButtons() {
  const SettingsRecord& s = settings();
  const int32_t fit = runState().fitZoom;
  const bool services = hasPreviewServices();
  ui::Dialog& dialog = *session.dialog;
  ui::enableControl(dialog, kZoomInId, services && s.previewZoom > 1);
  ui::enableControl(dialog, kZoomOutId, services && s.previewZoom < fit);
  ui::enableControl(dialog, kHundredPercentId, services && !(fit == 1 && s.previewZoom == 1));
  char caption[16];
  std::snprintf(caption, sizeof caption, "%d%%", 100 / std::max(1, s.previewZoom));
  ui::setControlText(dialog, kHundredPercentId, caption);
}

void SetSunCentreAt(ui::Point client) {
  const RenderRun& run = *session.run.render;
  const int32_t x0 = kPreviewArea.left +
                     (run.proxyWidth < ui::width(kPreviewArea) ? (ui::width(kPreviewArea) - run.proxyWidth) / 2 : 0);
  const int32_t y0 =
      kPreviewArea.top +
      (run.proxyHeight < ui::height(kPreviewArea) ? (ui::height(kPreviewArea) - run.proxyHeight) / 2 : 0);
  SettingsRecord& s = settings();
  s.xCenterPixel = (client.x - x0) * s.previewZoom + s.panX;
  s.yCenterPixel = (client.y - y0) * s.previewZoom + s.panY;
  const Rect filter = filterArea();
  s.xCenter = float(double(s.xCenterPixel) / std::max(1, rectWidth(filter)));
  s.yCenter = float(double(s.yCenterPixel) / std::max(1, rectHeight(filter)));
}

}  // namespace corvantix::dialog
