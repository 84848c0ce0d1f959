/*
 * Does plain integer arithmetic on half-open rectangles, returning new values and leaving inverted
 * results as they are; isEmptyRect recognises those.
 */
#include "image/RectHelpers.h"

#include <algorithm>

namespace corvantix {

bool isEmptyRect(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Rectangles that do not meet give an inverted result: columns 0 to 10 and 20 to 30 yield left 20
// and right 10, which isEmptyRect reports as empty.
Rect intersectRects(const Rect& a, const Rect& b) {
  return Rect{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
              std::min(a.right, b.right)};
}

Rect offsetRect(const Rect& r, int32_t dx, int32_t dy) {
  return Rect{r.top + dy, r.left + dx, r.bottom + dy, r.right + dx};
}

Rect insetRect(const Rect& r, int32_t dx, int32_t dy) {
  return Rect{r.top + dy, r.left + dx, r.bottom - dy, r.right - dx};
}

Rect rectAtOrigin(const Rect& r) { return Rect{0, 0, rectHeight(r), rectWidth(r)}; }

// Only the size of r matters, not its position. Halves are truncated separately: a width of 4 in
// columns 0 to 11 starts at 5 - 2 = 3. A larger r overhangs outer on both sides.
Rect centerRectIn(const Rect& r, const Rect& outer) {
  const int32_t top = (outer.top + outer.bottom) / 2 - rectHeight(r) / 2;
  const int32_t left = (outer.left + outer.right) / 2 - rectWidth(r) / 2;
  return Rect{top, left, top + rectHeight(r), left + rectWidth(r)};
}

Rect limitRectSize(const Rect& r, const Rect& limit) {
  return Rect{r.top, r.left, r.top + std::min(rectHeight(r), rectHeight(limit)),
              r.left + std::min(rectWidth(r), rectWidth(limit))};
}

Rect scaleRect(const Rect& r, int32_t a, int32_t b) {
  // Products in 64 bits so that large coordinates do not overflow on the way.
  const int64_t divisor = b == 0 ? 1 : b;
  // Division truncates toward zero, so halving turns 5 into 2 and -5 into -2.
  auto scaled = [&](int32_t v) { return int32_t(int64_t(v) * a / divisor); };
  return Rect{scaled(r.top), scaled(r.left), scaled(r.bottom), scaled(r.right)};
}

bool rectsEqual(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

}  // namespace corvantix
