#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace corvantix {

// Float-to-integer conversions that can never be undefined: settings arrive unchecked from
// scripting and files, so any float we truncate may be NaN, infinite or far out of range.

// Truncates toward zero; NaN gives 0, values beyond the type's range give its nearest limit.
// A float is compared as a float, not widened: the pixel loops convert floats by the million,
// and a limit the floating type cannot hold rounds up to it, never down, so the comparisons
// stay exact.
template <typename Int, typename Real>
requires std::is_floating_point_v<Real>
constexpr Int saturateTo(Real value) {
  constexpr Real low = static_cast<Real>(std::numeric_limits<Int>::min());
  constexpr Real high = static_cast<Real>(std::numeric_limits<Int>::max());
  if (value != value) return 0;
  if (value <= low) return std::numeric_limits<Int>::min();
  if (value >= high) return std::numeric_limits<Int>::max();
  return static_cast<Int>(value);
}

inline int32_t saturatingTruncate(double value) { return saturateTo<int32_t>(value); }

inline int32_t saturatingFloor(double value) { return saturatingTruncate(std::floor(value)); }

}  // namespace corvantix
