#include "render/FractalNoise.h"

#include <cstdlib>

#include "render/BatchedOctaves.h"
#include "render/FractalNoiseWide.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvantix {

int32_t fractalNoise(const RenderTables& tables, int64_t a64, int64_t b64) {
  const uint32_t a = static_cast<uint32_t>(a64), b = static_cast<uint32_t>(b64);
  int32_t h = mainOctaves(tables, a, b);
  if (tables.extraOctaves == 1) {
    h += 3 * valueNoise(tables, 32 * (a + 3), 32 * (b + 3), 885);
  } else if (tables.extraOctaves == 2) {
    h += 3 * valueNoise(tables, 32 * (a + 3), 32 * (b + 3), 1456) +
         2 * valueNoise(tables, 64 * (a + 2), 64 * (b + 2), 175);
  }
  // Folding the noise at its middle makes the ridges of the granulation.
  return std::abs((h >> 9) - 25);
}

#if defined(__SSE2__)

namespace {

template <int kLane>
[[gnu::always_inline]] inline uint64_t quadAt(const uint64_t* quads, __m128i cells) {
  return quads[_mm_extract_epi16(cells, 2 * kLane)];
}

// (511 - w, w) in 16-bit halves, w the smoothstep weight of each lane's 9-bit position. It is
// smoothWeights' own float expression, (3 - 2v) × (v × 512 × v) with v = i / 512, in which only
// the last product rounds: computed here, lane by lane, in place of four table loads.
[[gnu::always_inline]] inline __m128i weightPairsOf(__m128i at) {
  const __m128 v = _mm_mul_ps(_mm_cvtepi32_ps(at), _mm_set1_ps(1.0f / 512));
  const __m128 square = _mm_mul_ps(_mm_mul_ps(v, _mm_set1_ps(512)), v);
  const __m128 smooth = _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(3), _mm_mul_ps(_mm_set1_ps(2), v)), square);
  const __m128i w = _mm_cvttps_epi32(smooth);
  return _mm_or_si128(_mm_sub_epi32(_mm_set1_epi32(511), w), _mm_slli_epi32(w, 16));
}

// valueNoise of four points with one salt, as mainOctaves forms it for four octaves: each sum of
// two products has 16-bit factors, so pmaddwd forms it exactly.
[[gnu::always_inline]] inline __m128i valueNoiseOfFour(const RenderTables& tables, __m128i x, __m128i y, int32_t salt) {
  const __m128i xs = _mm_and_si128(x, _mm_set1_epi32(0xFFFFF)), ys = _mm_and_si128(y, _mm_set1_epi32(0xFFFFF));
  const __m128i low9 = _mm_set1_epi32(511);
  const __m128i xWeights = weightPairsOf(_mm_and_si128(xs, low9));
  const __m128i yWeights = weightPairsOf(_mm_and_si128(ys, low9));
  const __m128i cells = _mm_or_si128(_mm_srli_epi32(xs, 9), _mm_slli_epi32(_mm_srli_epi32(ys, 9), 16));
  const __m128i cell = _mm_and_si128(
      _mm_add_epi32(_mm_madd_epi16(cells, _mm_set1_epi32(29 | 37 << 16)), _mm_set1_epi32(salt)), _mm_set1_epi32(2047));
  const uint64_t* quads = tables.noiseQuads;
  const __m128 first = _mm_castsi128_ps(
      _mm_set_epi64x(static_cast<int64_t>(quadAt<1>(quads, cell)), static_cast<int64_t>(quadAt<0>(quads, cell))));
  const __m128 second = _mm_castsi128_ps(
      _mm_set_epi64x(static_cast<int64_t>(quadAt<3>(quads, cell)), static_cast<int64_t>(quadAt<2>(quads, cell))));
  const __m128i tops = _mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)));
  const __m128i bottoms = _mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1)));
  const __m128i top = _mm_srai_epi32(_mm_madd_epi16(tops, xWeights), 5);
  const __m128i bottom = _mm_srai_epi32(_mm_madd_epi16(bottoms, xWeights), 5);
  const __m128i rows = _mm_or_si128(top, _mm_slli_epi32(bottom, 16));
  return _mm_sub_epi32(_mm_srai_epi32(_mm_madd_epi16(rows, yWeights), 7), _mm_set1_epi32(8192));
}

// Adds the weighted octaves to h; a noise value fits 16 bits, and its upper half (the sign)
// is multiplied by 0.
template <size_t kCount>
[[gnu::always_inline]] inline __m128i addOctaves(const RenderTables& tables, const NoiseOctave (&octaves)[kCount],
                                                 __m128i a, __m128i b, __m128i h) {
  for (const NoiseOctave& o : octaves) {
    const __m128i offset = _mm_set1_epi32(o.offset);
    const __m128i x = _mm_sll_epi32(_mm_add_epi32(a, offset), _mm_cvtsi32_si128(o.shift));
    const __m128i y = _mm_sll_epi32(_mm_add_epi32(b, offset), _mm_cvtsi32_si128(o.shift));
    h = _mm_add_epi32(h, _mm_madd_epi16(valueNoiseOfFour(tables, x, y, o.salt), _mm_set1_epi32(o.weight)));
  }
  return h;
}

__m128i fractalNoiseOfFour(const RenderTables& tables, const uint32_t* a, const uint32_t* b) {
  const __m128i av = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
  const __m128i bv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  __m128i h = addOctaves(tables, kMainOctaves, av, bv, _mm_setzero_si128());
  if (tables.extraOctaves == 1) h = addOctaves(tables, kOneExtraOctave, av, bv, h);
  if (tables.extraOctaves == 2) h = addOctaves(tables, kTwoExtraOctaves, av, bv, h);
  const __m128i folded = _mm_sub_epi32(_mm_srai_epi32(h, 9), _mm_set1_epi32(25));
  const __m128i sign = _mm_srai_epi32(folded, 31);
  return _mm_sub_epi32(_mm_xor_si128(folded, sign), sign);
}

}  // namespace

void fractalNoises(const RenderTables& tables, const uint32_t* a, const uint32_t* b, int32_t count, int32_t* noises) {
  int32_t i = fractalNoisesOfEight(tables, a, b, count, noises);
  for (; i + 4 <= count; i += 4)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(noises + i), fractalNoiseOfFour(tables, a + i, b + i));
  for (; i < count; ++i) noises[i] = fractalNoise(tables, a[i], b[i]);
}

int64_t fractalNoiseSum(const RenderTables& tables, const uint32_t* a, const uint32_t* b, int32_t count) {
  int64_t sum = 0;
  int32_t i = fractalNoiseSumOfEight(tables, a, b, count, sum);
  // Each lane's sum of noise values (below 2^10 each) stays far below 2^31 within a run.
  constexpr int32_t kRun = 1 << 16;
  while (i + 4 <= count) {
    __m128i sums = _mm_setzero_si128();
    for (const int32_t end = i + kRun; i + 4 <= count && i < end; i += 4)
      sums = _mm_add_epi32(sums, fractalNoiseOfFour(tables, a + i, b + i));
    alignas(16) int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sums);
    sum += int64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3];
  }
  for (; i < count; ++i) sum += fractalNoise(tables, a[i], b[i]);
  return sum;
}

#else

void fractalNoises(const RenderTables& tables, const uint32_t* a, const uint32_t* b, int32_t count, int32_t* noises) {
  for (int32_t i = 0; i < count; ++i) noises[i] = fractalNoise(tables, a[i], b[i]);
}

int64_t fractalNoiseSum(const RenderTables& tables, const uint32_t* a, const uint32_t* b, int32_t count) {
  int64_t sum = 0;
  for (int32_t i = 0; i < count; ++i) sum += fractalNoise(tables, a[i], b[i]);
  return sum;
}

#endif

}  // namespace corvantix
