/*
 * Draws a colour button and runs the colour picker behind it. A click reaches PickSwatchColor,
 * which asks the host's picker if the host offers one and the platform's dialog otherwise, writes
 * an accepted colour into the control's state and redraws the button from there. The state holds
 * 16 bits per component with the value in the high byte, while drawing and both pickers work with
 * 8 bits.
 */
#include <optional>

#include "dialog/CustomControls.h"
#include "dialog/DialogSession.h"
#include "dialog/LabelTexts.h"
#include "platform/ui/CommonDialogs.h"

namespace corvantix::dialog {
namespace {

constexpr ui::Rgb kButtonFace = 0xDEDEDE;

// Rectangles here keep their right and bottom lines inside: the frames are drawn on the
// edge pixels, so that the outer frame shows on all four sides of the 20 x 20 button.
struct EdgeRect {
  int32_t left, top, right, bottom;  // right and bottom inclusive
};

EdgeRect shrunk(const EdgeRect& r, int32_t by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }

// The bottom and right lines are drawn last, so the top right and bottom left corner pixels take
// the bottomRight colour.
void frame(ui::DeviceContext& dc, const EdgeRect& r, ui::Rgb topLeft, ui::Rgb bottomRight) {
  ui::fillRect(dc, {r.left, r.top, r.right + 1, r.top + 1}, topLeft);
  ui::fillRect(dc, {r.left, r.top, r.left + 1, r.bottom + 1}, topLeft);
  ui::fillRect(dc, {r.left, r.bottom, r.right + 1, r.bottom + 1}, bottomRight);
  ui::fillRect(dc, {r.right, r.top, r.right + 1, r.bottom + 1}, bottomRight);
}

// The inside of an edge rectangle as a fill rectangle: extended right and bottom by 1.
ui::Rect filled(const EdgeRect& r) { return {r.left, r.top, r.right + 1, r.bottom + 1}; }

// Keeps the high byte of each component: 0xFF00, 0x8000, 0x0000 becomes 0xFF8000.
ui::Rgb rgbOf(const uint16_t color[3]) {
  return (ui::Rgb(color[0] >> 8) << 16) | (ui::Rgb(color[1] >> 8) << 8) | ui::Rgb(color[2] >> 8);
}

// The masks let a caller pass a shifted packed colour whose higher bytes are still in place.
void setColour(uint16_t color[3], int32_t red, int32_t green, int32_t blue) {
  color[0] = uint16_t((red & 0xFF) << 8);
  color[1] = uint16_t((green & 0xFF) << 8);
  color[2] = uint16_t((blue & 0xFF) << 8);
}

bool chooseThroughHost(DialogSession& session, const uint16_t initial[3], std::string_view prompt, uint16_t result[3]) {
  uint8_t pascalPrompt[256];
  // A Pascal string starts with a length byte, so at most 255 characters fit and a longer prompt
  // is cut.
  const size_t length = prompt.size() < 255 ? prompt.size() : 255;
  pascalPrompt[0] = uint8_t(length);
  for (size_t i = 0; i < length; ++i) pascalPrompt[i + 1] = uint8_t(prompt[i]);
  PiColorServicesInfo info{};
  info.infoSize = int32_t(sizeof info);
  info.selector = kPiChooseColor;
  info.sourceSpace = kPiColorSpaceRgb;
  info.resultSpace = kPiColorSpaceRgb;
  for (int i = 0; i < 3; ++i) info.colorComponents[i] = int16_t(initial[i] >> 8);
  info.pickerPrompt = pascalPrompt;
  // A host that reports a failure (the user cancelled its picker) gave no colour.
  if (session.host.colorServices(&info) != kPiNoError) return false;
  setColour(result, info.colorComponents[0], info.colorComponents[1], info.colorComponents[2]);
  return true;
}

}  // namespace

void DrawSwatch(DialogSession& session, int32_t id, const ui::Rect& rect, uint32_t itemState) {
  const bool focused = itemState & ui::kItemFocused, pressed = itemState & ui::kItemSelected;
  ui::DeviceContext dc = ui::drawingContext(*session.dialog);
  const EdgeRect control{rect.left, rect.top, rect.right - 1, rect.bottom - 1};
  EdgeRect r = control;
  if (focused) {
    frame(dc, r, 0x000000, 0x000000);
    r = shrunk(r, 1);
  }
  if (pressed) {
    frame(dc, r, 0x000000, 0x000000);
    r = shrunk(r, 1);
    frame(dc, r, 0x808080, 0x808080);
  } else {
    frame(dc, r, 0xF0F0F0, 0x000000);
    r = shrunk(r, 1);
    frame(dc, r, 0xFFFFFF, 0x808080);
  }
  ui::fillRect(dc, filled(shrunk(r, 1)), kButtonFace);
  // The inset skips the two bevel lines, and the focus line if there is one: a 20 x 20 button
  // shows 16 x 16 pixels of colour, or 14 x 14 when focused.
  ui::fillRect(dc, filled(shrunk(control, focused ? 3 : 2)), rgbOf(stateOf(session, id).color));
  if (focused) {
    ui::drawFocusRect(dc, filled(shrunk(control, 4)));
  }
}

bool PickSwatchColor(DialogSession& session, int32_t id) {
  uint16_t* color = stateOf(session, id).color;
  const std::string_view prompt = LabelText(LookupControl(id).labelIndex);
  bool accepted = false;
  if (session.host.colorServices) {
    // The same array is start colour and result; it is written only after the host reports
    // success, so a cancelled picker leaves the colour as it was.
    accepted = chooseThroughHost(session, color, prompt, color);
  } else if (const std::optional<ui::Rgb> chosen = ui::chooseColour(rgbOf(color))) {
    setColour(color, int32_t(*chosen >> 16), int32_t(*chosen >> 8), int32_t(*chosen));
    accepted = true;
  }
  if (accepted) DrawSwatch(session, id, drawingRect(session, id), 0);
  return accepted;
}

}  // namespace corvantix::dialog
