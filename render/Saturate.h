#pragma once

#include <cstdint>
#include <limits>

#include "image/SaturatingCast.h"

namespace corvantix {

// Integer arithmetic of the renderer that can never be undefined behaviour.

// Integer narrowing that clamps instead of wrapping.
template <typename Int>
constexpr Int narrowTo(int64_t value) {
  if (value < std::numeric_limits<Int>::min()) return std::numeric_limits<Int>::min();
  if (value > std::numeric_limits<Int>::max()) return std::numeric_limits<Int>::max();
  return static_cast<Int>(value);
}

constexpr int64_t clampTo(int64_t value, int64_t low, int64_t high) {
  return value < low ? low : (value > high ? high : value);
}

// -1, 0 or 1 as value is negative, zero or positive.
template <typename Int>
constexpr Int signOf(Int value) {
  return static_cast<Int>((value > 0) - (value < 0));
}

// Two's-complement 32-bit arithmetic where the renderer's formulas wrap on purpose.
constexpr int32_t wrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t wrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// a / b truncated toward zero, for b != 0, as a 32-bit division when both fit in 32 bits: the
// pixel loops divide 64-bit values that are nearly always small, and a 64-bit division takes
// several times as long. The 64-bit path also serves INT32_MIN / -1, which 32 bits cannot hold.
constexpr int64_t quotient(int64_t a, int64_t b) {
  const bool narrow = a == static_cast<int32_t>(a) && b == static_cast<int32_t>(b) && b != -1;
  return narrow ? int64_t{static_cast<int32_t>(a) / static_cast<int32_t>(b)} : a / b;
}

}  // namespace corvantix
