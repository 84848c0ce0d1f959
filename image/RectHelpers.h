/*
 * Size, emptiness, intersection and shifting of half-open rectangles.
 */
#pragma once

#include <cstdint>

#include "image/Rect.h"

namespace corvantix {

// Negative for an inverted rectangle, such as a disjoint intersection.
inline int32_t rectWidth(const Rect& r) { return r.right - r.left; }
inline int32_t rectHeight(const Rect& r) { return r.bottom - r.top; }

bool isEmptyRect(const Rect& r);
Rect intersectRects(const Rect& a, const Rect& b);
Rect offsetRect(const Rect& r, int32_t dx, int32_t dy);

}  // namespace corvantix
