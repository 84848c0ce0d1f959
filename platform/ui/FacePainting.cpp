// The paint cycle, and the controls the layer draws on the face itself: statics (text,
// pictures, edges) and owner-drawn buttons, which the procedure draws on drawItem.
#include <string>
#include <vector>

#include "platform/ui/CoreInternals.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowSystem.h"

namespace corvantix::ui {

namespace {

// The same value as the dialog colour used for the default background erase, so a static's box
// doesn't show against it.
constexpr Rgb kStaticBackground = 0xF0F0F0;
constexpr Rgb kText = 0x000000;
constexpr Rgb kDisabledText = 0x6D6D6D;
constexpr Rgb kEdgeShadow = 0xA0A0A0;
constexpr Rgb kEdgeLight = 0xFFFFFF;

// "&&" shows one ampersand; a single one marks a mnemonic and is not shown.
std::string withoutMnemonics(std::string_view text) {
  // "Save && &Exit" becomes "Save & Exit"; a lone ampersand at the very end is dropped.
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      shown.push_back(text[i]);
    } else if (i + 1 < text.size() && text[i + 1] == '&') {
      shown.push_back('&');
      ++i;
    }
  }
  return shown;
}

// Word wrapping at spaces within the width; a newline always breaks.
std::vector<std::string> wrapLines(const std::string& text, int32_t maxWidth) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The test includes start == size, so empty text yields one empty line and a trailing newline
  // yields a last empty line.
  while (start <= text.size()) {
    const size_t newline = text.find('\n', start);
    const std::string paragraph =
        text.substr(start, newline == std::string::npos ? std::string::npos : newline - start);
    std::string line;
    size_t word = 0;
    while (word < paragraph.size()) {
      size_t end = paragraph.find(' ', word);
      if (end == std::string::npos) end = paragraph.size();
      const std::string candidate =
          line.empty() ? paragraph.substr(word, end - word) : line + " " + paragraph.substr(word, end - word);
      // A line takes its first word whatever its width, so a word too wide for the control stands
      // alone and is clipped rather than split.
      if (!line.empty() && measureText(candidate).width > maxWidth) {
        lines.push_back(line);
        line = paragraph.substr(word, end - word);
      } else {
        line = candidate;
      }
      word = end + 1;
    }
    lines.push_back(line);
    if (newline == std::string::npos) break;
    start = newline + 1;
  }
  return lines;
}

// Relies on 1-pixel lines leaving out their end point, which is why the last one runs to left - 1.
// The light lines come second and take over the bottom-left corner, which the first shadow line
// had drawn.
void drawSunkenEdge(DeviceContext& dc, const Rect& window) {
  selectPen(dc, {kEdgeShadow, 1});
  drawLine(dc, {window.left, window.bottom - 1}, {window.left, window.top});
  lineTo(dc, {window.right - 1, window.top});
  selectPen(dc, {kEdgeLight, 1});
  drawLine(dc, {window.right - 1, window.top}, {window.right - 1, window.bottom - 1});
  lineTo(dc, {window.left - 1, window.bottom - 1});
}

void drawStatic(Dialog& dialog, Control& control) {
  Message colour;
  colour.kind = MessageKind::controlColour;
  colour.id = control.id;
  // Asked before anything is drawn, because the answer in colour.paintNothing decides whether the
  // background is filled below.
  sendMessage(dialog, colour);

  DeviceContext dc = drawingContext(dialog);
  intersectClip(dc, control.windowRect);
  if (control.style & kStyleSunkenEdge) drawSunkenEdge(dc, control.windowRect);
  if (control.style & kStyleBorder) frameRect(dc, control.windowRect, kText);
  const Rect client = grown(control.windowRect, -borderWidth(control));
  // Narrowed only after the edges are drawn, as they lie outside the client area; from here text
  // and pictures can't overwrite them.
  intersectClip(dc, client);
  if (!colour.paintNothing) fillRect(dc, client, kStaticBackground);

  if (control.style & kStyleBitmap) {
    drawPicture(dc, {client.left, client.top}, control.picture);
    return;
  }
  const int32_t lineHeight = measureText("X").height;
  int32_t y = client.top;
  for (const std::string& line : wrapLines(withoutMnemonics(control.text), width(client))) {
    // With a client width of 100 and a line of 60, room is 40: right-aligned text starts 40 pixels
    // in, centred text 20. For a line that is too wide room is negative, and the clip cuts off the
    // overhang.
    const int32_t room = width(client) - measureText(line).width;
    const int32_t x = (control.style & kStyleRightText)    ? client.left + room
                      : (control.style & kStyleCentreText) ? client.left + room / 2
                                                           : client.left;
    drawText(dc, {x, y}, line, control.enabled ? kText : kDisabledText);
    y += lineHeight;
  }
}

}  // namespace

void drawFaceControl(Dialog& dialog, Control& control) {
  if (!control.visible) return;
  if (control.controlClass == ControlClass::staticText) {
    drawStatic(dialog, control);
  } else {
    drawOwnerItem(dialog, control.id, native::itemState(dialog, control));
  }
}

void paintDialog(Dialog& dialog) {
  // Cleared before any message goes out, so an invalidate made while painting is kept and leads to
  // another pass.
  dialog.needsPaint = false;
  Message erase;
  erase.kind = MessageKind::eraseBackground;
  sendMessage(dialog, erase);
  Message paint;
  paint.kind = MessageKind::paint;
  sendMessage(dialog, paint);
  // Controls come after erase and paint, so they lie on top of whatever the procedure drew for
  // those messages.
  for (size_t i = 0; i < dialog.controls.size(); ++i)
    if (drawnOnFace(dialog.controls[i])) drawFaceControl(dialog, dialog.controls[i]);
  native::refreshFace(dialog, dialogClientRect(dialog));
}

}  // namespace corvantix::ui
