#pragma once

#include <cstdint>

namespace corvantix {

// Top, left, bottom, right; bottom and right are exclusive.
struct Rect {
  int32_t top, left, bottom, right;
  bool operator==(const Rect&) const = default;
};

}  // namespace corvantix
