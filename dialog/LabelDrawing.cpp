/*
 * Draws the labels and the status line straight onto the dialog's face. Both go through
 * drawOverFace, which repaints the background picture before the text, so a shorter text leaves
 * nothing of a longer one behind.
 */
#include <cstring>

#include "dialog/CustomControls.h"
#include "dialog/DialogSession.h"
#include "dialog/LabelTexts.h"
#include "resources/ResourcePictures.h"

namespace corvantix::dialog {
namespace {

constexpr ui::Rgb kEnabledText = 0x000000;
constexpr ui::Rgb kDisabledText = 0x8C8C8C;

enum class Alignment { left, centre, right };

struct PlacedText {
  ui::Point at;
  ui::Rect box;  // where the text's cell lies
};

// Centres a 14-pixel line in the height left after the trims: top 100 and bottom 118 become 98 and
// 114, and the text starts at 98 + (16 - 14) / 2 = 99. A text wider than the rectangle makes room
// negative: 42 pixels right-aligned in 30 start 12 pixels left of it.
PlacedText placeText(ui::Rect rect, std::string_view text, Alignment alignment) {
  rect.bottom -= 2;
  rect.top -= 2;
  rect.bottom -= 2;
  rect.top += (ui::height(rect) - 14) / 2;
  const ui::TextExtent extent = ui::measureText(text);
  const int32_t room = ui::width(rect) - extent.width;
  if (alignment == Alignment::right) rect.left += room;
  if (alignment == Alignment::centre) rect.left += room / 2;
  return {{rect.left, rect.top}, {rect.left, rect.top, rect.left + extent.width, rect.top + extent.height}};
}

// The background picture again under the rectangle, then the text. A label's text wider than its
// 30 pixels runs out of the rectangle to the left and is shown whole; the status line clips.
void drawOverFace(DialogSession& session, const ui::Rect& rect, std::string_view text, Alignment alignment,
                  ui::Rgb colour, bool clipped) {
  const PlacedText placed = placeText(rect, text, alignment);
  ui::DeviceContext dc = ui::drawingContext(*session.dialog);
  // The clip takes in the text's own box when it may run over, so the background is renewed there
  // too. The picture below is drawn from the dialog's corner, and only this clip keeps it off the
  // rest of the face.
  ui::intersectClip(dc, clipped ? rect : ui::unionOf(rect, placed.box));
  ui::drawPicture(dc, {0, 0}, resourceBitmap(kFaceBitmap));
  ui::drawText(dc, placed.at, text, colour);
}

}  // namespace

void DrawLabel(DialogSession& session, int32_t id) {
  const ControlSpec spec = LookupControl(id);
  drawOverFace(session, drawingRect(session, id), LabelText(spec.labelIndex),
               spec.minValue == kLabelLeftAligned ? Alignment::left : Alignment::right,
               enabled(session, id) ? kEnabledText : kDisabledText, false);
}

void DrawStatusLine(DialogSession& session) {
  const char* name = settings(session).settingsName;
  // The length is capped, so a name that fills its array without a terminator is read no further
  // than its end.
  DrawStatusText(session, std::string_view(name, strnlen(name, kSettingsTextCapacity)));
}

void DrawStatusText(DialogSession& session, std::string_view text) {
  const ui::Rect rect = drawingRect(session, kStatusLineId);
  // The left edge moves in by one and also serves as the clip, so the rectangle's first pixel
  // column is left alone.
  const ui::Rect shifted{rect.left + 1, rect.top, rect.right, rect.bottom};
  drawOverFace(session, shifted, text, Alignment::centre, kEnabledText, true);
}

}  // namespace corvantix::dialog
