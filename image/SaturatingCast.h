#pragma once

#include <cmath>
#include <cstdint>

// Truncates toward zero, pinning values beyond the int32 range to its ends and NaN to 0,
// so that no float-to-integer conversion is undefined.
inline int32_t saturatingTruncate(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return int32_t(value);
}

inline int32_t saturatingFloor(double value) { return saturatingTruncate(std::floor(value)); }
