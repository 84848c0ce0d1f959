#include <algorithm>
#include <cmath>

#include "dialog/CustomControls.h"
#include "dialog/DialogSession.h"
#include "resources/ResourcePictures.h"

namespace corvantix::dialog {
namespace {

constexpr int32_t kRimRadius = 33;  // pixels from the pad's centre to its rim
constexpr ui::Rgb kLineColour = 0xFFFF00;

}  // namespace

ui::Point PadMarker(const ui::Rect& rect, const float vector[3]) {
  // The fraction is cut towards zero: x = 0.5 gives 16 pixels right of the centre, -0.5 gives 16
  // left.
  return {rect.left + 42 + int32_t(std::trunc(kRimRadius * vector[0])),
          rect.top + 41 + int32_t(std::trunc(kRimRadius * vector[1]))};
}

// Inside the rim the vector follows the pointer; outside it lies on the rim, towards the pointer.
void PadVectorAt(const ui::Rect& rect, ui::Point mouse, bool ctrl, float vector[3]) {
  const double dx = mouse.x - rect.left - 43, dy = mouse.y - rect.top - 41;
  // The divisor is never below 33, so the centre cannot divide by zero. With dy = 0, dx = 11 gives
  // x = 0.33 and z = 0.94; dx = 66 gives x = 1 and z = 0.
  const double d = std::max(std::sqrt(dx * dx + dy * dy), double(kRimRadius));
  double x = dx / d, y = dy / d;
  if (ctrl) x = y = 0;
  // On the rim rounding can push x * x + y * y just past 1; the clamp keeps the root from becoming
  // NaN.
  double z = std::sqrt(std::max(0.0, 1 - x * x - y * y));
  if (const double length = std::sqrt(x * x + y * y + z * z); length != 0) {
    x /= length;
    y /= length;
    z /= length;
  }
  vector[0] = float(x);
  vector[1] = float(y);
  vector[2] = float(z);
}

void DrawPad(DialogSession& session, int32_t id) {
  const ui::Rect rect = drawingRect(session, id);
  const ControlSpec spec = LookupControl(id);
  ui::DeviceContext dc = ui::drawingContext(*session.dialog);
  ui::drawPicture(dc, {rect.left, rect.top}, resourceBitmap(spec.imageId));
  const ui::Point marker = PadMarker(rect, stateOf(session, id).vector);
  ui::selectPen(dc, {kLineColour, 2});
  ui::drawLine(dc, {rect.left + 41, rect.top + 40}, marker);
  ui::drawIcon(dc, {marker.x - 2, marker.y - 2}, resourceIcon(spec.markerId));
}

void DragPad(DialogSession& session, int32_t id, ui::Point mouse, bool ctrl) {
  SettingsRecord& s = settings(session);
  s.mouseX = int16_t(mouse.x);
  s.mouseY = int16_t(mouse.y);
  if (s.mouseX == s.lastMouseX && s.mouseY == s.lastMouseY && !ctrl) return;
  PadVectorAt(drawingRect(session, id), mouse, ctrl, stateOf(session, id).vector);
  DrawPad(session, id);
  s.lastMouseX = s.mouseX;
  s.lastMouseY = s.mouseY;
}

}  // namespace corvantix::dialog
