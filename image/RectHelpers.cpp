/*
 * Plain rectangle arithmetic that returns new values and leaves its arguments unchanged.
 */
#include "image/RectHelpers.h"

#include <algorithm>

namespace corvantix {

bool isEmptyRect(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Disjoint inputs give an inverted or zero-size result, so test it with isEmptyRect.
Rect intersectRects(const Rect& a, const Rect& b) {
  return Rect{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
              std::min(a.right, b.right)};
}

Rect offsetRect(const Rect& r, int32_t dx, int32_t dy) {
  return Rect{r.top + dy, r.left + dx, r.bottom + dy, r.right + dx};
}

}  // namespace corvantix
