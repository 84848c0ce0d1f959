/*
 * Evaluates the folded octave noise for eight points at once, one point per 32-bit lane, and
 * either stores the values or adds them to a running sum. The two entry points at the end check
 * the processor, then pass the work to loops that take whole groups of eight and report how many
 * points they took. Each group goes through the octaves together, every octave adding its weighted
 * lattice noise to one total per lane, which is folded last. No state is kept between calls, and
 * the tables are only read.
 */
#include "render/FractalNoiseWide.h"

#include "render/BatchedOctaves.h"
#include "render/LatticeOfEight.h"
#include "render/WideLanes.h"

#if defined(CORVANTIX_WIDE_LANES)
#include <immintrin.h>
#endif

namespace corvantix {

#if defined(CORVANTIX_WIDE_LANES)

namespace {

// (511 - w, w) in 16-bit halves: smoothWeights' own float expression, in which only the last
// product rounds.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i weightPairsOf(__m256i at) {
  const __m256 v = _mm256_mul_ps(_mm256_cvtepi32_ps(at), _mm256_set1_ps(1.0f / 512));
  const __m256 square = _mm256_mul_ps(_mm256_mul_ps(v, _mm256_set1_ps(512)), v);
  const __m256 smooth = _mm256_mul_ps(_mm256_sub_ps(_mm256_set1_ps(3), _mm256_mul_ps(_mm256_set1_ps(2), v)), square);
  // Truncates toward zero, so w stays within 0 ... 511: position 256 gives 256 and the pair (255,
  // 256), position 511 gives 511.99 and the pair (0, 511). Neither half goes negative, so the OR
  // below cannot mix them.
  const __m256i w = _mm256_cvttps_epi32(smooth);
  return _mm256_or_si256(_mm256_sub_epi32(_mm256_set1_epi32(511), w), _mm256_slli_epi32(w, 16));
}

// valueNoise of eight points with one salt; each sum of two products has 16-bit factors, so
// pmaddwd forms it exactly.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i valueNoiseOfEight(const RenderTables& tables, __m256i x,
                                                                             __m256i y, int32_t salt) {
  // Coordinates wrap at 2^20, which leaves 11 bits of cell above the 9 bits of position. A cell
  // number is thus at most 2047 and stays positive as a signed 16-bit factor.
  const __m256i xs = _mm256_and_si256(x, _mm256_set1_epi32(0xFFFFF));
  const __m256i ys = _mm256_and_si256(y, _mm256_set1_epi32(0xFFFFF));
  const __m256i low9 = _mm256_set1_epi32(511);
  const __m256i xWeights = weightPairsOf(_mm256_and_si256(xs, low9));
  const __m256i yWeights = weightPairsOf(_mm256_and_si256(ys, low9));
  const __m256i cells = _mm256_or_si256(_mm256_srli_epi32(xs, 9), _mm256_slli_epi32(_mm256_srli_epi32(ys, 9), 16));
  // Forms 29 * column + 37 * row + salt, modulo 2048, in one multiply-add: x = 1000 and y = 600
  // both lie in cell 1, giving 66 + salt.
  const __m256i cell = _mm256_and_si256(
      _mm256_add_epi32(_mm256_madd_epi16(cells, _mm256_set1_epi32(29 | 37 << 16)), _mm256_set1_epi32(salt)),
      _mm256_set1_epi32(2047));
  return latticeNoiseOfEight(reinterpret_cast<const long long*>(tables.noiseQuads), cell, xWeights, yWeights);
}

// Adds the weighted octaves to h; a noise value fits 16 bits and its sign half is multiplied by 0.
template <size_t kCount>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i addOctaves(const RenderTables& tables,
                                                                      const NoiseOctave (&octaves)[kCount], __m256i a,
                                                                      __m256i b, __m256i h) {
  for (const NoiseOctave& o : octaves) {
    const __m256i offset = _mm256_set1_epi32(o.offset);
    const __m128i shift = _mm_cvtsi32_si128(o.shift);
    // The addition and the shift drop bits above 32, as the scalar unsigned arithmetic does.
    const __m256i x = _mm256_sll_epi32(_mm256_add_epi32(a, offset), shift);
    const __m256i y = _mm256_sll_epi32(_mm256_add_epi32(b, offset), shift);
    h = _mm256_add_epi32(h, _mm256_madd_epi16(valueNoiseOfEight(tables, x, y, o.salt), _mm256_set1_epi32(o.weight)));
  }
  return h;
}

[[gnu::target("avx2")]] __m256i fractalNoiseOfEight(const RenderTables& tables, const uint32_t* a, const uint32_t* b) {
  const __m256i av = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
  const __m256i bv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
  __m256i h = addOctaves(tables, kMainOctaves, av, bv, _mm256_setzero_si256());
  if (tables.extraOctaves == 1) h = addOctaves(tables, kOneExtraOctave, av, bv, h);
  if (tables.extraOctaves == 2) h = addOctaves(tables, kTwoExtraOctaves, av, bv, h);
  // The arithmetic shift rounds down for negative totals too, matching the scalar fold: totals of
  // 5120 and 20480 become 10 and 40, and both fold to 15.
  return _mm256_abs_epi32(_mm256_sub_epi32(_mm256_srai_epi32(h, 9), _mm256_set1_epi32(25)));
}

[[gnu::target("avx2")]] int32_t noisesOfEight(const RenderTables& tables, const uint32_t* a, const uint32_t* b,
                                              int32_t count, int32_t* noises) {
  int32_t i = 0;
  // Stops before a partial group, so nothing past count is read or written: a count of 20 returns
  // 16.
  for (; i + 8 <= count; i += 8)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(noises + i), fractalNoiseOfEight(tables, a + i, b + i));
  return i;
}

[[gnu::target("avx2")]] int32_t sumOfEight(const RenderTables& tables, const uint32_t* a, const uint32_t* b,
                                           int32_t count, int64_t& sum) {
  // Each lane's sum of noise values (below 2^10 each) stays far below 2^31 within a run.
  constexpr int32_t kRun = 1 << 16;
  int32_t i = 0;
  while (i + 8 <= count) {
    __m256i sums = _mm256_setzero_si256();
    // The run is counted in points, so a lane gets at most 8192 additions and stays below 2^23.
    for (const int32_t end = i + kRun; i + 8 <= count && i < end; i += 8)
      sums = _mm256_add_epi32(sums, fractalNoiseOfEight(tables, a + i, b + i));
    alignas(32) int32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sums);
    // Widens to 64 bits here and adds to what the caller already has in sum.
    for (const int32_t lane : lanes) sum += lane;
  }
  return i;
}

}  // namespace

int32_t fractalNoisesOfEight(const RenderTables& tables, const uint32_t* a, const uint32_t* b, int32_t count,
                             int32_t* noises) {
  // The check must come before the call, since the AVX2 instructions would fault on a processor
  // lacking them. On 0 the output is untouched.
  return haveWideLanes() ? noisesOfEight(tables, a, b, count, noises) : 0;
}

int32_t fractalNoiseSumOfEight(const RenderTables& tables, const uint32_t* a, const uint32_t* b, int32_t count,
                               int64_t& sum) {
  return haveWideLanes() ? sumOfEight(tables, a, b, count, sum) : 0;
}

#else

// Taking no points makes the caller's own loops start at index 0.
int32_t fractalNoisesOfEight(const RenderTables&, const uint32_t*, const uint32_t*, int32_t, int32_t*) { return 0; }

int32_t fractalNoiseSumOfEight(const RenderTables&, const uint32_t*, const uint32_t*, int32_t, int64_t&) { return 0; }

#endif

}  // namespace corvantix
