/*
 * Changes the preview's zoom, pans it by dragging and turns clicks into the sun's centre. The zoom
 * is a divisor, so a larger value shows a smaller picture, while the pan and the sun's centre are
 * counted in pixels of the unreduced image. A press at fit zoom places the sun at once; at other
 * zooms it starts a pan, and the release places the sun if the pointer did not move. Pan steps go
 * through ClampPan, which relies on the box size from StartPreviewGeometry.
 */
#include <algorithm>
#include <cstdio>

#include "dialog/DialogParts.h"
#include "dialog/DialogSession.h"
#include "dialog/PreviewPane.h"
#include "dialog/PreviewPaneParts.h"
#include "dialog/UndoSteps.h"
#include "image/RectHelpers.h"

namespace corvantix::dialog {
namespace {

Rect reducedFilter(DialogSession& session, int32_t zoom) {
  const Rect filter = filterArea(session);
  return {filter.top / zoom, filter.left / zoom, filter.bottom / zoom, filter.right / zoom};
}

struct Centre {
  int32_t x, y;
};

void startPan(DialogSession& session, ui::Point client) {
  SettingsRecord& s = settings(session);
  s.dragControl = kPreviewAreaId;
  ui::setCapture(*session.dialog);
  applyCursorMode(session, CursorMode::pointingHand);
  s.panMoved = 0;
  s.lastMouseX = int16_t(client.x);
  s.lastMouseY = int16_t(client.y);
}

// The pan step's picture: the source fetched for the new region, without the sun.
void refetchWithoutRendering(DialogSession& session) {
  // copySourceProxy takes no arguments, so the region has to be set up before it is called.
  PreviewGeometry(session, settings(session).previewZoom);
  if (hostResult(session.host.services.jobs) != kPiNoError || !session.host.copySourceProxy) return;
  session.host.copySourceProxy();
  DrawPreview(session);
}

}  // namespace

void ClampPan(DialogSession& session, int32_t zoom) {
  SettingsRecord& s = settings(session);
  const Rect reduced = reducedFilter(session, zoom);
  const DialogRunState& state = runState(session);
  // The limit is the hidden part in unreduced pixels: 2000 wide at zoom 2 is 1000, less a box of
  // 520 leaves 480, times 2 gives 960. An image smaller than the box cannot pan.
  s.panX = std::clamp(s.panX, 0, std::max(0, (rectWidth(reduced) - state.boxWidth) * zoom));
  s.panY = std::clamp(s.panY, 0, std::max(0, (rectHeight(reduced) - state.boxHeight) * zoom));
}

// Compares the visible centre at both zooms and adds the difference to the pan. Going from 4 to 3
// on an area 2000 wide with pan 0, the centres are 1000 and 520 * 3 / 2 = 780, so panX becomes
// 220. The geometry is left at the old zoom, so the caller has to run PreviewGeometry for the new
// one.
void KeepCentre(DialogSession& session, int32_t from, int32_t to) {
  SettingsRecord& s = settings(session);
  PreviewGeometry(session, from);
  const RenderRun& run = *session.run.render;
  const int32_t oldLeft = s.panX / from, oldTop = s.panY / from;
  const Centre before{int32_t((double(oldLeft) * from + double(oldLeft + run.proxyWidth) * from) * 0.5),
                      int32_t((double(oldTop) * from + double(oldTop + run.proxyHeight) * from) * 0.5)};
  const int32_t newLeft = s.panX / to, newTop = s.panY / to;
  const Centre after{(newLeft * to + (newLeft + runState(session).boxWidth) * to) / 2,
                     (newTop * to + (newTop + runState(session).boxHeight) * to) / 2};
  s.panX += before.x - after.x;
  s.panY += before.y - after.y;
  ClampPan(session, to);
}

bool OnZoomCommand(DialogSession& session, int32_t id) {
  if (!hasPreviewServices(session)) return false;
  SettingsRecord& s = settings(session);
  const int32_t zoom = s.previewZoom, fit = runState(session).fitZoom;
  int32_t target = zoom;
  if (id == kZoomOutId && zoom < fit) target = zoom + 1;
  if (id == kZoomInId && zoom >= 2) target = zoom - 1;
  if (id == kHundredPercentId) target = 1;
  // The 100 % button goes on even when the zoom is 1 already, so it still reports a change.
  if (id != kHundredPercentId && target == zoom) return false;
  KeepCentre(session, zoom, target);
  s.previewZoom = target;
  if (id == kZoomOutId && target == fit) s.panX = s.panY = 0;
  PreviewGeometry(session, target);
  return true;
}

void RefreshZoomButtons(DialogSession& session) {
  const SettingsRecord& s = settings(session);
  const int32_t fit = runState(session).fitZoom;
  const bool services = hasPreviewServices(session);
  ui::Dialog& dialog = *session.dialog;
  ui::enableControl(dialog, kZoomInId, services && s.previewZoom > 1);
  ui::enableControl(dialog, kZoomOutId, services && s.previewZoom < fit);
  ui::enableControl(dialog, kHundredPercentId, services && !(fit == 1 && s.previewZoom == 1));
  char caption[16];
  // Whole percent, rounded down: zoom 3 shows 33%.
  std::snprintf(caption, sizeof caption, "%d%%", 100 / std::max(1, s.previewZoom));
  ui::setControlText(dialog, kHundredPercentId, caption);
}

void OnPreviewPress(DialogSession& session, ui::Point client) {
  SettingsRecord& s = settings(session);
  s.lastMouseX = int16_t(client.x);
  s.lastMouseY = int16_t(client.y);
  if (s.previewZoom != runState(session).fitZoom) {
    startPan(session, client);
    return;
  }
  // The whole image is in view: the press places the sun, and that is one undo step.
  SetSunCentreAt(session, client);
  FinishChange(session, UndoStep::withoutSaving);
}

void OnPreviewDrag(DialogSession& session, ui::Point client) {
  SettingsRecord& s = settings(session);
  // At zoom 2 a move of 5 pixels to the right is 10 image pixels, and panX drops by 10.
  const int32_t dx = s.previewZoom * (client.x - s.lastMouseX), dy = s.previewZoom * (client.y - s.lastMouseY);
  if (dx != 0 || dy != 0) {
    // Set even if ClampPan then takes the whole step back, so a drag against the edge does not
    // place the sun on release.
    s.panMoved = 1;
    // The image follows the pointer.
    s.panX -= dx;
    s.panY -= dy;
    ClampPan(session, s.previewZoom);
    refetchWithoutRendering(session);
  }
  s.lastMouseX = int16_t(client.x);
  s.lastMouseY = int16_t(client.y);
}

bool OnPreviewRelease(DialogSession& session, ui::Point client) {
  if (settings(session).panMoved) return false;
  SetSunCentreAt(session, client);
  return true;
}

void SetSunCentreAt(DialogSession& session, ui::Point client) {
  const RenderRun& run = *session.run.render;
  const int32_t x0 = kPreviewArea.left +
                     (run.proxyWidth < ui::width(kPreviewArea) ? (ui::width(kPreviewArea) - run.proxyWidth) / 2 : 0);
  const int32_t y0 =
      kPreviewArea.top +
      (run.proxyHeight < ui::height(kPreviewArea) ? (ui::height(kPreviewArea) - run.proxyHeight) / 2 : 0);
  SettingsRecord& s = settings(session);
  // With an image 500 wide starting at x 431, zoom 4 and pan 0, a click at 681 gives 250 * 4 =
  // 1000, and xCenter is 0.5 for an area 2000 wide.
  s.xCenterPixel = (client.x - x0) * s.previewZoom + s.panX;
  s.yCenterPixel = (client.y - y0) * s.previewZoom + s.panY;
  const Rect filter = filterArea(session);
  s.xCenter = float(double(s.xCenterPixel) / std::max(1, rectWidth(filter)));
  s.yCenter = float(double(s.yCenterPixel) / std::max(1, rectHeight(filter)));
}

}  // namespace corvantix::dialog
