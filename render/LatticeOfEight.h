// The value-noise lattice read for eight points at once where the processor has 256-bit integer
// lanes; the noise of eight points and the noise grid's rows share it.
#pragma once

#include "render/WideLanes.h"

#if defined(CORVANTIX_WIDE_LANES)
#include <immintrin.h>

namespace corvantix {

// The noise of eight lattice cells (indices into the table of corner quads) less 8192, weighted
// across by xWeights and down by yWeights, each a (511 - w, w) pair in 16-bit halves.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i latticeNoiseOfEight(const long long* quads, __m256i cell,
                                                                               __m256i xWeights, __m256i yWeights) {
  // Quads of lanes 0, 1, 4, 5 and of 2, 3, 6, 7: the in-lane shuffles below then put the
  // eight points back in order.
  const __m256i order = _mm256_permutevar8x32_epi32(cell, _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
  const __m256 first = _mm256_castsi256_ps(_mm256_i32gather_epi64(quads, _mm256_castsi256_si128(order), 8));
  const __m256 second = _mm256_castsi256_ps(_mm256_i32gather_epi64(quads, _mm256_extracti128_si256(order, 1), 8));
  const __m256i tops = _mm256_castps_si256(_mm256_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)));
  const __m256i bottoms = _mm256_castps_si256(_mm256_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1)));
  const __m256i top = _mm256_srai_epi32(_mm256_madd_epi16(tops, xWeights), 5);
  const __m256i bottom = _mm256_srai_epi32(_mm256_madd_epi16(bottoms, xWeights), 5);
  const __m256i rows = _mm256_or_si256(top, _mm256_slli_epi32(bottom, 16));
  return _mm256_sub_epi32(_mm256_srai_epi32(_mm256_madd_epi16(rows, yWeights), 7), _mm256_set1_epi32(8192));
}

}  // namespace corvantix

#endif
