/*
 * Draws sliders and keeps each one in step with its number field. A drag turns the pointer's
 * position into a value and writes it to the field, while typing in the field moves the slider and
 * starts the commit timer. Both ways go through SetSliderValue, which stores the value and redraws
 * without checking the range, so the value has to be clamped before.
 */
#include <algorithm>
#include <cstdio>
#include <string>

#include "dialog/CustomControls.h"
#include "dialog/DecimalPrefix.h"
#include "dialog/DialogSession.h"
#include "resources/ResourcePictures.h"

namespace corvantix::dialog {
namespace {

constexpr int32_t kThumbBitmap = 120;
constexpr int32_t kDragShift = 4;  // the pointer's x is taken this far to the left
constexpr size_t kMaxFieldText = 256;

// At least 1, so a slider whose limits are equal causes no division by zero.
int32_t spanOf(int32_t minValue, int32_t maxValue) { return std::max(1, maxValue - minValue); }

}  // namespace

// Maps the value linearly onto the track: with left 10, width 115 and range 0 to 100, value 50
// gives 10 + 1 + 50 * 100 / 100 = 61.
int32_t SliderThumbLeft(const ui::Rect& rect, int32_t value, int32_t minValue, int32_t maxValue) {
  return rect.left + 1 + (value - minValue) * (ui::width(rect) - 15) / spanOf(minValue, maxValue);
}

// In the same rectangle x 112 gives 101 * 100 / 101 = 100, and positions beyond the ends are
// clamped. The rectangle has to be wider than 14 pixels.
int32_t SliderValueAt(const ui::Rect& rect, int32_t shiftedX, int32_t minValue, int32_t maxValue) {
  const int32_t value = minValue + (shiftedX - (rect.left + 1)) * spanOf(minValue, maxValue) / (ui::width(rect) - 14);
  return std::clamp(value, minValue, maxValue);
}

void DrawSlider(DialogSession& session, int32_t id) {
  const ui::Rect rect = drawingRect(session, id);
  const ControlSpec spec = LookupControl(id);
  const ControlState& state = stateOf(session, id);
  ui::DeviceContext dc = ui::drawingContext(*session.dialog);
  ui::drawPicture(dc, {rect.left, rect.top}, resourceBitmap(spec.imageId));
  const int32_t thumb = SliderThumbLeft(rect, state.value, state.minValue, state.maxValue);
  ui::drawPicture(dc, {thumb, rect.top + 1}, resourceBitmap(kThumbBitmap));
}

void SetSliderValue(DialogSession& session, int32_t id, int32_t value) {
  stateOf(session, id).value = value;
  DrawSlider(session, id);
}

void SetFieldText(DialogSession& session, int32_t fieldId, double number) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", number);
  ui::setControlText(*session.dialog, fieldId, text);
  // Stopped after the text is set, so no commit from earlier typing stays pending.
  stopValueFieldTimer(session);
}

void DragSlider(DialogSession& session, int32_t id, ui::Point mouse) {
  SettingsRecord& s = settings(session);
  s.mouseY = int16_t(mouse.y);
  s.mouseX = int16_t(mouse.x - kDragShift);
  if (s.mouseX == s.lastMouseX && s.mouseY == s.lastMouseY) return;
  ControlState& state = stateOf(session, id);
  SetSliderValue(session, id, SliderValueAt(drawingRect(session, id), s.mouseX, state.minValue, state.maxValue));
  SetFieldText(session, LookupControl(id).fieldId, state.value);
  s.lastMouseX = s.mouseX;
  s.lastMouseY = s.mouseY;
}

// The slider follows the text at once; the render waits for the commit timer.
void OnValueFieldChanged(DialogSession& session, int32_t fieldId) {
  const int32_t sliderId = LookupControl(fieldId).mainId;
  const ControlState& state = stateOf(session, sliderId);
  const std::string text = ui::controlText(*session.dialog, fieldId).substr(0, kMaxFieldText);
  const double typed = std::clamp(LeadingDecimal(text), double(state.minValue), double(state.maxValue));
  // Fractions are cut off for the slider only: 12.7 moves it to 12, and the field keeps what was
  // typed.
  SetSliderValue(session, sliderId, int32_t(typed));
  ui::setTimer(*session.dialog, kValueFieldTimer, kValueFieldDelayMs);
}

}  // namespace corvantix::dialog
