// GDI-style drawing onto a dialog's RGBA8 face, through the context's clip region.
#include "platform/ui/Drawing.h"

#include <cstdlib>

#include "platform/ui/DialogRecords.h"
#include "platform/ui/WindowSystem.h"

namespace corvantix::ui {

namespace {

// Does no bounds check, so x and y must lie inside the client area. The drawing routines get that
// from the clip, which starts as the client rectangle and is only ever narrowed by intersectClip
// and excludeClip. In a dialog 400 pixels wide, pixel (10, 2) starts at byte (2 * 400 + 10) * 4 =
// 3240.
uint8_t* pixelAt(Dialog& dialog, int32_t x, int32_t y) {
  return dialog.face.data() + (size_t(y) * size_t(dialog.clientWidth) + size_t(x)) * 4;
}

// Alpha is forced to 255, so the face stays opaque whatever is drawn on it.
void store(uint8_t* pixel, Rgb colour) {
  pixel[0] = uint8_t(colour >> 16);
  pixel[1] = uint8_t(colour >> 8);
  pixel[2] = uint8_t(colour);
  pixel[3] = 255;
}

// alpha 0 keeps the pixel, 255 replaces it.
void blend(uint8_t* pixel, uint8_t red, uint8_t green, uint8_t blue, uint32_t alpha) {
  const uint8_t source[3] = {red, green, blue};
  // Adding 127 before dividing rounds to nearest. Source 200 at alpha 128 over 100 gives (25600 +
  // 12700 + 127) / 255 = 150.
  for (int channel = 0; channel < 3; ++channel)
    pixel[channel] = uint8_t((source[channel] * alpha + pixel[channel] * (255 - alpha) + 127) / 255);
  pixel[3] = 255;
}

// An empty clip holds no point, so nothing is drawn through it.
bool inClip(const DeviceContext& dc, int32_t x, int32_t y) {
  for (const Rect& rect : dc.clip)
    if (contains(rect, {x, y})) return true;
  return false;
}

// Refreshes one bounding box rather than each clip part. The box starts empty, which unionOf
// ignores, so it isn't stretched to the origin. A shape wholly outside the clip refreshes nothing.
void touched(DeviceContext& dc, const Rect& rect) {
  Rect bounds{};
  for (const Rect& part : dc.clip) bounds = unionOf(bounds, intersection(part, rect));
  if (!isEmpty(bounds)) native::refreshFace(*dc.dialog, bounds);
}

// Leaves the refresh to the caller, so a line of many pixels asks for one refresh instead of one
// per pixel.
void plot(DeviceContext& dc, int32_t x, int32_t y, Rgb colour) {
  if (inClip(dc, x, y)) store(pixelAt(*dc.dialog, x, y), colour);
}

// Each part of the clip that meets rect, as the rectangle they share.
template <typename Visit>
void forEachClipped(const DeviceContext& dc, const Rect& rect, Visit visit) {
  // The clip's parts are disjoint, so a pixel is visited at most once. Blending depends on this: a
  // second visit would mix the colour in twice.
  for (const Rect& part : dc.clip) {
    const Rect shared = intersection(part, rect);
    if (!isEmpty(shared)) visit(shared);
  }
}

// Rectangle a less rectangle b, as up to four disjoint rectangles.
void subtract(const Rect& a, const Rect& b, Region& out) {
  const Rect cut = intersection(a, b);
  if (isEmpty(cut)) {
    out.push_back(a);
    return;
  }
  // The top and bottom bands take the full width and the side pieces only the cut's height, so
  // none overlap. Taking {2, 3, 6, 7} from {0, 0, 10, 10} leaves {0, 0, 10, 3}, {0, 7, 10, 10},
  // {0, 3, 2, 7} and {6, 3, 10, 7}.
  if (a.top < cut.top) out.push_back({a.left, a.top, a.right, cut.top});
  if (cut.bottom < a.bottom) out.push_back({a.left, cut.bottom, a.right, a.bottom});
  if (a.left < cut.left) out.push_back({a.left, cut.top, cut.left, cut.bottom});
  if (cut.right < a.right) out.push_back({cut.right, cut.top, a.right, cut.bottom});
}

}  // namespace

DeviceContext drawingContext(Dialog& dialog) {
  DeviceContext dc;
  // Must be set before resetClip, which reads the client rectangle through it. The context keeps
  // only this pointer, so the dialog has to outlive it.
  dc.dialog = &dialog;
  resetClip(dc);
  return dc;
}

void selectPen(DeviceContext& dc, Pen pen) { dc.pen = pen; }
void moveTo(DeviceContext& dc, Point to) { dc.position = to; }

// Integer Bresenham in any direction, with dy held negative so that one error term serves both
// axes. From (0, 0) to (3, 1), dx is 3, dy is -1 and error starts at 2; the 1-pixel pen plots (0,
// 0), (1, 0) and (2, 1), then stops at the end point.
void lineTo(DeviceContext& dc, Point to) {
  const Point from = dc.position;
  dc.position = to;
  const int32_t penWidth = std::max(dc.pen.width, 1);
  const bool wide = penWidth > 1;
  const int32_t dx = std::abs(to.x - from.x), dy = -std::abs(to.y - from.y);
  const int32_t stepX = from.x < to.x ? 1 : -1, stepY = from.y < to.y ? 1 : -1;
  int32_t error = dx + dy, x = from.x, y = from.y;
  // An odd width is centred: width 3 covers y - 1 to y + 1. An even one leans up and left: width 2
  // covers y - 1 and y.
  const int32_t reach = penWidth / 2;
  for (;;) {
    const bool atEnd = x == to.x && y == to.y;
    // A 1-pixel line of zero length therefore draws nothing, while a wide pen still leaves one
    // square.
    if (atEnd && !wide) break;
    for (int32_t row = y - reach; row < y - reach + penWidth; ++row)
      for (int32_t col = x - reach; col < x - reach + penWidth; ++col) plot(dc, col, row, dc.pen.colour);
    if (atEnd) break;
    // Taken once, before either step changes error, so both tests judge the same position and a
    // diagonal move can step x and y together.
    const int32_t twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += stepX;
    }
    if (twice <= dx) {
      error += dx;
      y += stepY;
    }
  }
  // Uses the same reach as the squares above, so the refreshed area covers the pen's whole width
  // at both ends.
  const Rect span{std::min(from.x, to.x) - reach, std::min(from.y, to.y) - reach,
                  std::max(from.x, to.x) - reach + penWidth, std::max(from.y, to.y) - reach + penWidth};
  touched(dc, span);
}

void drawLine(DeviceContext& dc, Point from, Point to) {
  moveTo(dc, from);
  lineTo(dc, to);
}

void fillRect(DeviceContext& dc, const Rect& rect, Rgb colour) {
  forEachClipped(dc, rect, [&](const Rect& part) {
    for (int32_t y = part.top; y < part.bottom; ++y)
      for (int32_t x = part.left; x < part.right; ++x) store(pixelAt(*dc.dialog, x, y), colour);
  });
  touched(dc, rect);
}

void frameRect(DeviceContext& dc, const Rect& rect, Rgb colour) {
  // Without this, a rectangle of zero height such as {5, 5, 10, 5} would still get a top edge one
  // pixel high.
  if (isEmpty(rect)) return;
  fillRect(dc, {rect.left, rect.top, rect.right, rect.top + 1}, colour);
  fillRect(dc, {rect.left, rect.bottom - 1, rect.right, rect.bottom}, colour);
  fillRect(dc, {rect.left, rect.top, rect.left + 1, rect.bottom}, colour);
  fillRect(dc, {rect.right - 1, rect.top, rect.right, rect.bottom}, colour);
}

void setPixel(DeviceContext& dc, Point at, Rgb colour) {
  plot(dc, at.x, at.y, colour);
  touched(dc, {at.x, at.y, at.x + 1, at.y + 1});
}

void drawFocusRect(DeviceContext& dc, const Rect& rect) {
  if (isEmpty(rect)) return;
  auto invert = [&](int32_t x, int32_t y) {
    // The pattern follows absolute coordinates, so a second call with the same rectangle and clip
    // inverts the same pixels back.
    if ((x + y) % 2 != 0 || !inClip(dc, x, y)) return;
    uint8_t* pixel = pixelAt(*dc.dialog, x, y);
    for (int channel = 0; channel < 3; ++channel) pixel[channel] = uint8_t(~pixel[channel]);
  };
  for (int32_t x = rect.left; x < rect.right; ++x) {
    invert(x, rect.top);
    // Skipped when the rectangle is one pixel high, since inverting the same row twice would undo
    // it. The columns below leave out the corners for the same reason.
    if (rect.bottom - 1 > rect.top) invert(x, rect.bottom - 1);
  }
  for (int32_t y = rect.top + 1; y < rect.bottom - 1; ++y) {
    invert(rect.left, y);
    if (rect.right - 1 > rect.left) invert(rect.right - 1, y);
  }
  touched(dc, rect);
}

namespace {

// Visits each pixel of the picture inside the clip with its face pixel and its RGBA source.
template <typename PutPixel>
void forEachPicturePixel(DeviceContext& dc, Point at, const Picture& picture, PutPixel put) {
  if (!picture.rgba) return;
  // The picture's full rectangle, before clipping. Source pixels are counted from `at`, so a
  // clipped picture stays aligned: placed at x 10 with a clip starting at 15, it begins with its
  // column 5.
  const Rect rect{at.x, at.y, at.x + picture.width, at.y + picture.height};
  forEachClipped(dc, rect, [&](const Rect& part) {
    for (int32_t y = part.top; y < part.bottom; ++y)
      for (int32_t x = part.left; x < part.right; ++x)
        put(pixelAt(*dc.dialog, x, y),
            picture.rgba + (size_t(y - at.y) * size_t(picture.width) + size_t(x - at.x)) * 4);
  });
  touched(dc, rect);
}

}  // namespace

void drawPicture(DeviceContext& dc, Point at, const Picture& picture) {
  forEachPicturePixel(dc, at, picture, [](uint8_t* pixel, const uint8_t* source) {
    store(pixel, Rgb(source[0]) << 16 | Rgb(source[1]) << 8 | source[2]);
  });
}

void drawIcon(DeviceContext& dc, Point at, const Picture& icon) {
  forEachPicturePixel(dc, at, icon, [](uint8_t* pixel, const uint8_t* source) {
    if (source[3]) blend(pixel, source[0], source[1], source[2], source[3]);
  });
}

// If nothing overlaps, the clip becomes empty and later drawing has no effect until resetClip.
void intersectClip(DeviceContext& dc, const Rect& rect) {
  Region kept;
  for (const Rect& part : dc.clip) {
    const Rect shared = intersection(part, rect);
    if (!isEmpty(shared)) kept.push_back(shared);
  }
  dc.clip = std::move(kept);
}

// Each part may split into as many as four; they stay disjoint because subtract's pieces are.
void excludeClip(DeviceContext& dc, const Rect& rect) {
  Region kept;
  for (const Rect& part : dc.clip) subtract(part, rect, kept);
  dc.clip = std::move(kept);
}

void resetClip(DeviceContext& dc) { dc.clip = {dialogClientRect(*dc.dialog)}; }

TextExtent measureText(std::string_view utf8) { return native::measureText(utf8); }

void drawText(DeviceContext& dc, Point at, std::string_view utf8, Rgb colour) {
  const native::TextRaster raster = native::rasterizeText(utf8);
  // raster.left moves the raster sideways from `at`, so the drawn pixels need not begin exactly at
  // at.x.
  const Rect rect{at.x + raster.left, at.y, at.x + raster.left + raster.width, at.y + raster.height};
  forEachClipped(dc, rect, [&](const Rect& part) {
    for (int32_t y = part.top; y < part.bottom; ++y)
      for (int32_t x = part.left; x < part.right; ++x) {
        // Coverage is one byte per pixel, used directly as the blend's alpha to give smooth glyph
        // edges.
        const uint8_t coverage = raster.coverage[size_t(y - rect.top) * size_t(raster.width) + size_t(x - rect.left)];
        if (coverage)
          blend(pixelAt(*dc.dialog, x, y), uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour), coverage);
      }
  });
  touched(dc, rect);
}

// The view points into the dialog's own face, not a copy. Its bounds are one box around the whole
// clip, so areas cut out by excludeClip can still lie inside them.
FaceView faceView(DeviceContext& dc) {
  Rect bounds{};
  for (const Rect& part : dc.clip) bounds = unionOf(bounds, part);
  Dialog& dialog = *dc.dialog;
  if (!isEmpty(bounds)) native::refreshFace(dialog, bounds);
  return {dialog.face.data(), dialog.clientWidth, dialog.clientHeight, dialog.clientWidth * 4, bounds};
}

Rgb facePixel(const Dialog& dialog, Point at) {
  // A point outside reads as 0, which a caller can't tell from a black pixel.
  if (!contains(dialogClientRect(dialog), at)) return 0;
  const uint8_t* pixel = pixelAt(const_cast<Dialog&>(dialog), at.x, at.y);
  return Rgb(pixel[0]) << 16 | Rgb(pixel[1]) << 8 | pixel[2];
}

}  // namespace corvantix::ui
