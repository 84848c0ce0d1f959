#pragma once

#include <algorithm>
#include <cstdint>

namespace corvantix::ui {

// Window coordinates in pixels: x grows to the right, y downwards.
struct Point {
  int32_t x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// Right and bottom are exclusive, as in the dialog's layout tables.
struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

inline int32_t width(const Rect& r) { return r.right - r.left; }
inline int32_t height(const Rect& r) { return r.bottom - r.top; }
inline bool isEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }
inline bool contains(const Rect& r, Point p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
inline Rect grown(const Rect& r, int32_t by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }
inline Rect intersection(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}
// The smallest rectangle holding both; an empty one adds nothing.
inline Rect unionOf(const Rect& a, const Rect& b) {
  if (isEmpty(a)) return b;
  if (isEmpty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace corvantix::ui
