#include "render/NoiseOctaves.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvantix {

int32_t valueNoise(const RenderTables& tables, uint32_t x, uint32_t y, int32_t salt) {
  const int32_t xs = static_cast<int32_t>(x & 0xFFFFF);
  const int32_t ys = static_cast<int32_t>(y & 0xFFFFF);
  const int32_t wx = tables.smoothWeights[xs & 511];
  const int32_t wy = tables.smoothWeights[ys & 511];
  const int32_t cell = (xs >> 9) * 29 + salt + (ys >> 9) * 37;
  // The top row's blend in the low half, the bottom row's in the high half: each sum stays
  // below 2^18, so one pair of 64-bit products forms both.
  constexpr uint64_t kLowBytes = 0x000000FF000000FF;
  const uint64_t quad = tables.noiseQuads[cell & 2047];
  const uint64_t lefts = quad & kLowBytes, rights = (quad >> 16) & kLowBytes;
  const uint64_t rows = lefts * static_cast<uint64_t>(511 - wx) + rights * static_cast<uint64_t>(wx);
  const int32_t top = static_cast<int32_t>(rows & 0xFFFFFFFF) >> 5;
  const int32_t bottom = static_cast<int32_t>(rows >> 32) >> 5;
  return ((top * (511 - wy) + bottom * wy) >> 7) - 8192;
}

#if defined(__SSE2__)

namespace {

int32_t lane(uint32_t coordinate) { return static_cast<int32_t>(coordinate); }

// The entry of a table at one lane's index; every index is below 2^16.
template <int kLane, typename Entry>
Entry entryAt(const Entry* table, __m128i indices) {
  return table[_mm_extract_epi16(indices, 2 * kLane)];
}

// (511 - w, w) in 16-bit halves: the weights of a pair.
__m128i weightPairs(const int32_t* weights, __m128i at) {
  const __m128i lanes = _mm_setr_epi32(entryAt<0>(weights, at), entryAt<1>(weights, at), entryAt<2>(weights, at),
                                       entryAt<3>(weights, at));
  return _mm_or_si128(_mm_sub_epi32(_mm_set1_epi32(511), lanes), _mm_slli_epi32(lanes, 16));
}

// The quads of lanes kFirst and kFirst + 1, side by side.
template <int kFirst>
__m128 twoQuads(const uint64_t* quads, __m128i cells) {
  return _mm_castsi128_ps(_mm_set_epi64x(static_cast<int64_t>(entryAt<kFirst + 1>(quads, cells)),
                                         static_cast<int64_t>(entryAt<kFirst>(quads, cells))));
}

}  // namespace

// Each step is valueNoise's, lane by lane. Every product it sums is of two values that fit
// 16 bits (cells below 2048, bytes, weights below 512, rows below 4096, octaves within ±8192),
// so pmaddwd forms each sum of two products exactly. A cell's quad holds its top pair in the
// low and its bottom pair in the high 32 bits, each pair 16 bits apart, as pmaddwd takes them.
int32_t mainOctaves(const RenderTables& tables, uint32_t a, uint32_t b) {
  const __m128i x = _mm_setr_epi32(lane(16 * (a + 4)), lane(4 * a + 4), lane(a + 1), lane(8 * a));
  const __m128i y = _mm_setr_epi32(lane(16 * (b + 4)), lane(4 * b + 4), lane(b + 1), lane(8 * b));
  const __m128i xs = _mm_and_si128(x, _mm_set1_epi32(0xFFFFF)), ys = _mm_and_si128(y, _mm_set1_epi32(0xFFFFF));
  const __m128i low9 = _mm_set1_epi32(511);
  const __m128i xWeights = weightPairs(tables.smoothWeights, _mm_and_si128(xs, low9));
  const __m128i yWeights = weightPairs(tables.smoothWeights, _mm_and_si128(ys, low9));
  const __m128i cells = _mm_or_si128(_mm_srli_epi32(xs, 9), _mm_slli_epi32(_mm_srli_epi32(ys, 9), 16));
  const __m128i cell = _mm_and_si128(
      _mm_add_epi32(_mm_madd_epi16(cells, _mm_set1_epi32(29 | 37 << 16)), _mm_setr_epi32(0, 1136, 403, 184)),
      _mm_set1_epi32(2047));
  const __m128 first = twoQuads<0>(tables.noiseQuads, cell), second = twoQuads<2>(tables.noiseQuads, cell);
  const __m128i tops = _mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)));
  const __m128i bottoms = _mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1)));
  const __m128i top = _mm_srai_epi32(_mm_madd_epi16(tops, xWeights), 5);
  const __m128i bottom = _mm_srai_epi32(_mm_madd_epi16(bottoms, xWeights), 5);
  const __m128i rows = _mm_or_si128(top, _mm_slli_epi32(bottom, 16));
  const __m128i octaves = _mm_sub_epi32(_mm_srai_epi32(_mm_madd_epi16(rows, yWeights), 7), _mm_set1_epi32(8192));
  // (n16 + 2 n4 + n1) × 5 + 7 n8 is 5 n16 + 10 n4 + 5 n1 + 7 n8; an octave's upper half is its
  // sign, multiplied by 0.
  const __m128i weighted = _mm_madd_epi16(octaves, _mm_setr_epi32(5, 10, 5, 7));
  const __m128i pairs = _mm_add_epi32(weighted, _mm_shuffle_epi32(weighted, _MM_SHUFFLE(1, 0, 3, 2)));
  return _mm_cvtsi128_si32(_mm_add_epi32(pairs, _mm_shuffle_epi32(pairs, _MM_SHUFFLE(2, 3, 0, 1))));
}

#else

int32_t mainOctaves(const RenderTables& tables, uint32_t a, uint32_t b) {
  return (valueNoise(tables, 16 * (a + 4), 16 * (b + 4), 0) + 2 * valueNoise(tables, 4 * a + 4, 4 * b + 4, 1136) +
          valueNoise(tables, a + 1, b + 1, 403)) *
             5 +
         7 * valueNoise(tables, 8 * a, 8 * b, 184);
}

#endif

}  // namespace corvantix
