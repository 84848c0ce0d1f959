#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Float-to-integer conversions that can never be undefined: settings arrive unchecked from
// scripting and files, so any float we truncate may be NaN, infinite or far out of range.

// Truncates toward zero; NaN gives 0, values beyond the type's range give its nearest limit.
template <typename Int>
constexpr Int saturateTo(double value) {
  constexpr double low = static_cast<double>(std::numeric_limits<Int>::min());
  constexpr double high = static_cast<double>(std::numeric_limits<Int>::max());
  if (value != value) return 0;
  if (value <= low) return std::numeric_limits<Int>::min();
  if (value >= high) return std::numeric_limits<Int>::max();
  return static_cast<Int>(value);
}

// The same for floats, without widening them: a float compares with the type's limits as
// exactly as its double does (the limits round up, never down, to a float), and the pixel
// loops convert floats by the million.
template <typename Int>
constexpr Int saturateTo(float value) {
  constexpr float low = static_cast<float>(std::numeric_limits<Int>::min());
  constexpr float high = static_cast<float>(std::numeric_limits<Int>::max());
  if (value != value) return 0;
  if (value <= low) return std::numeric_limits<Int>::min();
  if (value >= high) return std::numeric_limits<Int>::max();
  return static_cast<Int>(value);
}

inline int32_t saturatingTruncate(double value) { return saturateTo<int32_t>(value); }

inline int32_t saturatingFloor(double value) { return saturatingTruncate(std::floor(value)); }
