// Samples as a PSD file holds them, and the transparency grid the flattened copy is laid on.
#pragma once

#include <bit>
#include <cstdint>

namespace corvantix {

// The buffer's 0 ... 32768 as 0 ... 65535: full scale to 65535, every other value doubled
// (kept to 16 bits).
inline uint16_t psdSample16(uint32_t value) { return value == 32768 ? uint16_t(65535) : uint16_t(2u * value); }

inline uint32_t psdFloatBits(float value) { return std::bit_cast<uint32_t>(value); }

// 8 × 8-pixel squares; the light ones where bit 3 of x equals bit 3 of y.
inline bool onLightSquare(int32_t x, int32_t y) { return ((x ^ y) & 8) == 0; }

inline int32_t gridValue8(int32_t x, int32_t y) { return onLightSquare(x, y) ? 255 : 204; }
inline int32_t gridValue16(int32_t x, int32_t y) { return onLightSquare(x, y) ? 32640 : 26112; }

// A channel value v of alpha a over the grid value g.
inline uint8_t flattened8(uint32_t v, uint32_t a, uint32_t g) { return uint8_t((g * (255 - a) + v * a) / 255); }

inline uint16_t flattened16(int64_t v, int64_t a, int64_t g) {
  return psdSample16(uint32_t(uint64_t(v * a + g * (32768 - a)) >> 15));
}

}  // namespace corvantix
