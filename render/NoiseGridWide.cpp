#include <algorithm>

#include "render/NoiseGrid.h"
#include "render/WideLanes.h"

#if defined(CORVANTIX_WIDE_LANES)
#include <immintrin.h>
#endif

namespace corvantix {

#if defined(CORVANTIX_WIDE_LANES)

namespace {

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i fieldOf(const int32_t* lanes) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
}

// Eight walks side by side, one a lane, each step as walkOnGrid's; a lane that has finished
// stays on its last point and adds nothing. Every entry is read as the low half of a 32-bit
// load, which the grid's extra entry keeps inside.
[[gnu::target("avx2")]] void eightWalks(const uint16_t* values, const GridWalk* walks, int32_t* noises) {
  alignas(32) int32_t field[7][8];
  for (int lane = 0; lane < 8; ++lane) {
    const GridWalk& w = walks[lane];
    const int32_t parts[7] = {w.start, w.mainStep, w.minorStep, w.gain, w.loss, w.error, w.steps};
    for (int f = 0; f < 7; ++f) field[f][lane] = parts[f];
  }
  __m256i at = fieldOf(field[0]), error = fieldOf(field[5]);
  const __m256i mainStep = fieldOf(field[1]), minorStep = fieldOf(field[2]), gain = fieldOf(field[3]);
  const __m256i loss = fieldOf(field[4]), steps = fieldOf(field[6]);
  const __m256i low16 = _mm256_set1_epi32(0xFFFF), none = _mm256_set1_epi32(-1);
  const auto* base = reinterpret_cast<const int*>(values);
  __m256i sum = _mm256_and_si256(_mm256_i32gather_epi32(base, at, 2), low16);
  int32_t longest = 0;
  for (int lane = 0; lane < 8; ++lane) longest = std::max(longest, walks[lane].steps);
  for (int32_t k = 0; k < longest; ++k) {
    const __m256i walking = _mm256_cmpgt_epi32(steps, _mm256_set1_epi32(k));
    const __m256i minor = _mm256_cmpgt_epi32(error, none);
    const __m256i step = _mm256_add_epi32(mainStep, _mm256_and_si256(minorStep, minor));
    at = _mm256_add_epi32(at, _mm256_and_si256(step, walking));
    error = _mm256_sub_epi32(_mm256_add_epi32(error, gain), _mm256_and_si256(loss, minor));
    const __m256i value = _mm256_and_si256(_mm256_i32gather_epi32(base, at, 2), low16);
    sum = _mm256_add_epi32(sum, _mm256_and_si256(value, walking));
  }
  alignas(32) int32_t sums[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(sums), sum);
  // A lane's sum of at most 2^21 + 1 values below 2^10 fits 32 bits.
  for (int lane = 0; lane < 8; ++lane) noises[lane] = sums[lane] / (walks[lane].steps + 1);
}

}  // namespace

int32_t gridWalksOfEight(const uint16_t* values, const GridWalk* walks, int32_t count, int32_t* noises) {
  if (!haveWideLanes()) return 0;
  int32_t k = 0;
  for (; k + 8 <= count; k += 8) eightWalks(values, walks + k, noises + k);
  return k;
}

#else

int32_t gridWalksOfEight(const uint16_t*, const GridWalk*, int32_t, int32_t*) { return 0; }

#endif

}  // namespace corvantix
