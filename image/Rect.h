#pragma once

#include <cstdint>

// Top, left, bottom, right; bottom and right are exclusive.
struct Rect {
  int32_t top, left, bottom, right;
};
