#include <algorithm>

#include "render/StreakNoise.h"
#include "render/WideLanes.h"

#if defined(CORVANTIX_WIDE_LANES)
#include <immintrin.h>
#endif

namespace corvantix {

#if defined(CORVANTIX_WIDE_LANES)

namespace {

// Must match cellHash bit for bit. The arithmetic shift keeps the sign, and the mask brings even
// negative sums into 0 ... 2047: a = -16, b = 0 gives -39, masked to 2009.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i cellHashes(__m256i a, __m256i b) {
  const __m256i h = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(a, 4), _mm256_set1_epi32(39)),
                                     _mm256_mullo_epi32(_mm256_srai_epi32(b, 4), _mm256_set1_epi32(57)));
  return _mm256_and_si256(h, _mm256_set1_epi32(2047));
}

// Rows must be filled in ascending order, since each row overwrites what the one before it spilled
// past its end.
[[gnu::target("avx2")]] void fillEntries(const RenderTables& tables, const StreakLattice& lattice, uint8_t* values) {
  const __m256i toBytes = _mm256_setr_epi32(0, 4, 0, 0, 0, 0, 0, 0);
  for (int32_t r = 0; r < kStreakSpan; ++r) {
    const __m256i rowCell = _mm256_set1_epi32(lattice.rowCell[r]), rowShear = _mm256_set1_epi32(lattice.rowShear[r]);
    uint8_t* out = values + r * kStreakSpan;
    // The last group of a row runs into the next row, which is stored after it (and into the
    // spare bytes after the last row).
    for (int32_t c = 0; c < kStreakSpan; c += 8) {
      const __m256i cell = _mm256_load_si256(reinterpret_cast<const __m256i*>(lattice.columnCell + c));
      const __m256i shear = _mm256_load_si256(reinterpret_cast<const __m256i*>(lattice.columnShear + c));
      const __m256i first = cellHashes(_mm256_sub_epi32(cell, rowShear), _mm256_sub_epi32(rowCell, shear));
      const __m256i second = cellHashes(_mm256_add_epi32(cell, rowShear), _mm256_add_epi32(rowCell, shear));
      const __m256i sample = _mm256_srai_epi32(_mm256_add_epi32(_mm256_i32gather_epi32(tables.noiseBytes, first, 4),
                                                                _mm256_i32gather_epi32(tables.noiseBytes, second, 4)),
                                               1);
      // Samples are bytes: packing keeps them; each 128-bit half then starts with four.
      const __m256i words = _mm256_packus_epi32(sample, sample);
      // Each half holds its four bytes repeated, so 32-bit elements 0 and 4 together are the eight
      // samples in column order.
      const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, words), toBytes);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + c), _mm256_castsi256_si128(bytes));
    }
  }
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i fieldOf(const int32_t* lanes) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
}

// A step's two samples, each weighted by the line's distance to the other's line.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i weightedStep(const int* base, __m256i entry,
                                                                        __m256i otherDelta, __m256i wOther,
                                                                        __m256i major2) {
  // The gathers use byte offsets and load 32 bits, so the three neighbouring bytes are masked off.
  const __m256i lowByte = _mm256_set1_epi32(0xFF);
  const __m256i onMain = _mm256_and_si256(_mm256_i32gather_epi32(base, entry, 1), lowByte);
  const __m256i other = _mm256_and_si256(_mm256_i32gather_epi32(base, _mm256_add_epi32(entry, otherDelta), 1), lowByte);
  // The two weights always add up to major2, as wOther and wMain do in walkStreak.
  return _mm256_add_epi32(_mm256_mullo_epi32(other, wOther),
                          _mm256_mullo_epi32(onMain, _mm256_sub_epi32(major2, wOther)));
}

// Eight walks side by side, one a lane, each step as walkStreak's; a lane that has finished
// stays on its last point and adds nothing. A walk's sum stays below 2^25 inside the samples.
[[gnu::target("avx2")]] void eightWalks(const uint8_t* values, const StreakWalk* walks, int32_t* noises) {
  constexpr int kFields = 9;
  // Turned from one struct a walk to one row a field; each row is 32 bytes, so every row is
  // aligned for fieldOf.
  alignas(32) int32_t field[kFields][8];
  for (int lane = 0; lane < 8; ++lane) {
    const StreakWalk& w = walks[lane];
    const int32_t parts[kFields] = {w.at,     w.otherDelta, w.sharedStep, w.lineStep, w.error,
                                    w.major2, w.minor2,     w.wOther,     w.steps};
    for (int f = 0; f < kFields; ++f) field[f][lane] = parts[f];
  }
  __m256i at = fieldOf(field[0]), error = fieldOf(field[4]), wOther = fieldOf(field[7]);
  const __m256i otherDelta = fieldOf(field[1]), sharedStep = fieldOf(field[2]), lineStep = fieldOf(field[3]);
  const __m256i major2 = fieldOf(field[5]), minor2 = fieldOf(field[6]), steps = fieldOf(field[8]);
  const __m256i none = _mm256_set1_epi32(-1);
  const auto* base = reinterpret_cast<const int*>(values);
  __m256i sum = weightedStep(base, at, otherDelta, wOther, major2);
  int32_t longest = 0;
  for (int lane = 0; lane < 8; ++lane) longest = std::max(longest, walks[lane].steps);
  for (int32_t k = 0; k < longest; ++k) {
    const __m256i walking = _mm256_cmpgt_epi32(steps, _mm256_set1_epi32(k));
    // Taken before error changes, as in walkStreak; greater than -1 stands for >= 0. With major2
    // 8, minor2 4 and error 0, the lane changes line, error becomes -4 and wOther goes from 4 to
    // 8.
    const __m256i nextLine = _mm256_cmpgt_epi32(error, none);
    const __m256i move = _mm256_add_epi32(sharedStep, _mm256_and_si256(lineStep, nextLine));
    // Holding a finished lane in place keeps its gathers inside the samples; its error and weights
    // run on, but the mask drops their products.
    at = _mm256_add_epi32(at, _mm256_and_si256(move, walking));
    error = _mm256_add_epi32(_mm256_sub_epi32(error, _mm256_and_si256(major2, nextLine)), minor2);
    wOther = _mm256_sub_epi32(_mm256_add_epi32(wOther, _mm256_and_si256(major2, nextLine)), minor2);
    sum = _mm256_add_epi32(sum, _mm256_and_si256(weightedStep(base, at, otherDelta, wOther, major2), walking));
  }
  alignas(32) int32_t sums[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(sums), sum);
  // Each point's weights total major2, so 4 steps with major2 8 divide by 40. All eight walks need
  // a nonzero major2, unused lanes included.
  for (int lane = 0; lane < 8; ++lane) noises[lane] = sums[lane] / (walks[lane].major2 * (walks[lane].steps + 1));
}

}  // namespace

bool haveStreakWalksOfEight() { return haveWideLanes(); }

bool streakEntriesOfEight(const RenderTables& tables, const StreakLattice& lattice, uint8_t* values) {
  // Tested before any AVX2 instruction runs, so on false the values are untouched.
  if (!haveWideLanes()) return false;
  fillEntries(tables, lattice, values);
  return true;
}

// Makes no processor check itself: call it only after the fill succeeded, with eight walks that
// streakWalkOf built on these same samples and room for eight noises.
void streakWalksOfEight(const StreakSamples& samples, const StreakWalk* walks, int32_t* noises) {
  eightWalks(samples.value, walks, noises);
}

#else

bool haveStreakWalksOfEight() { return false; }

bool streakEntriesOfEight(const RenderTables&, const StreakLattice&, uint8_t*) { return false; }

// Leaves noises unwritten, so callers must heed the false results above.
void streakWalksOfEight(const StreakSamples&, const StreakWalk*, int32_t*) {}

#endif

}  // namespace corvantix
