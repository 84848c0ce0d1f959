// The octaves of fractalNoise as the batched forms compute them: valueNoise((a + offset) << shift,
// (b + offset) << shift, salt), weighted. Every octave's coordinates have this form modulo 2^32
// (4a + 4 is 4 (a + 1)).
#pragma once

#include <cstdint>

namespace corvantix {

struct NoiseOctave {
  int32_t offset, shift, salt, weight;
};

constexpr NoiseOctave kMainOctaves[] = {{4, 4, 0, 5}, {1, 2, 1136, 10}, {1, 0, 403, 5}, {0, 3, 184, 7}};
constexpr NoiseOctave kOneExtraOctave[] = {{3, 5, 885, 3}};
constexpr NoiseOctave kTwoExtraOctaves[] = {{3, 5, 1456, 3}, {2, 6, 175, 2}};

}  // namespace corvantix
