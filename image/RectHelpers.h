#pragma once

#include <cstdint>

#include "image/Rect.h"

namespace corvantix {

inline int32_t rectWidth(const Rect& r) { return r.right - r.left; }
inline int32_t rectHeight(const Rect& r) { return r.bottom - r.top; }

bool isEmptyRect(const Rect& r);
Rect intersectRects(const Rect& a, const Rect& b);
Rect offsetRect(const Rect& r, int32_t dx, int32_t dy);
// Moves every side inward by (dx, dy); negative values grow the rectangle.
Rect insetRect(const Rect& r, int32_t dx, int32_t dy);
Rect rectAtOrigin(const Rect& r);
Rect centerRectIn(const Rect& r, const Rect& outer);
// Keeps the top-left corner and shrinks the size to at most that of limit.
Rect limitRectSize(const Rect& r, const Rect& limit);
// Every coordinate times a / b; a divisor of 0 counts as 1.
Rect scaleRect(const Rect& r, int32_t a, int32_t b);
bool rectsEqual(const Rect& a, const Rect& b);

}  // namespace corvantix
