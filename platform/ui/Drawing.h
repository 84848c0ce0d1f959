// Drawing onto a dialog's face, as GDI draws onto a window outside the paint cycle: each
// routine takes a context, sets its pen and clipping, and draws; the screen follows.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Picture.h"

namespace corvantix::ui {

struct Dialog;

using Rgb = uint32_t;  // 0xRRGGBB

struct Pen {
  Rgb colour = 0x000000;
  int32_t width = 1;
};

// The clip: disjoint rectangles.
using Region = std::vector<Rect>;

struct DeviceContext {
  Dialog* dialog = nullptr;
  Pen pen;
  Point position;  // where the next line starts
  Region clip;
};

// A context over the whole client area, with a black 1-pixel pen.
DeviceContext drawingContext(Dialog& dialog);

void selectPen(DeviceContext& dc, Pen pen);
void moveTo(DeviceContext& dc, Point to);
// A line from the position to `to`, which becomes the position. A 1-pixel line leaves its end
// point undrawn, so lines drawn end to start touch no pixel twice; a wider pen covers both
// ends with a square of its width centred on the path, the way round end caps cover them.
void lineTo(DeviceContext& dc, Point to);
void drawLine(DeviceContext& dc, Point from, Point to);

void fillRect(DeviceContext& dc, const Rect& rect, Rgb colour);
void frameRect(DeviceContext& dc, const Rect& rect, Rgb colour);  // 1 pixel, inside the rectangle
void setPixel(DeviceContext& dc, Point at, Rgb colour);
// Inverts every other pixel of the rectangle's 1-pixel frame; drawing it twice removes it.
void drawFocusRect(DeviceContext& dc, const Rect& rect);

// A bitmap copied as it is, its top-left at `at`; its alpha is not looked at.
void drawPicture(DeviceContext& dc, Point at, const Picture& picture);
// An icon: transparent where its mask (alpha 0) is, blended where alpha is partial.
void drawIcon(DeviceContext& dc, Point at, const Picture& icon);

void intersectClip(DeviceContext& dc, const Rect& rect);
void excludeClip(DeviceContext& dc, const Rect& rect);
void resetClip(DeviceContext& dc);

// Text in "Arial" at a character height of 11 pixels, over a transparent background.
struct TextExtent {
  int32_t width = 0, height = 0;  // height: the font's cell, ascent plus descent
};
TextExtent measureText(std::string_view utf8);
// The text's cell has its top-left at `at`.
void drawText(DeviceContext& dc, Point at, std::string_view utf8, Rgb colour);

// The face under the context, for drawing that others do (the host's displayPixels): RGBA8
// rows, and the clip's bounding box, which is where such drawing must stay.
struct FaceView {
  uint8_t* pixels = nullptr;
  int32_t width = 0, height = 0, rowBytes = 0;
  Rect clipBounds;
};
// The clip's bounding box is shown again on screen after the caller has drawn.
FaceView faceView(DeviceContext& dc);

Rgb facePixel(const Dialog& dialog, Point at);

}  // namespace corvantix::ui
