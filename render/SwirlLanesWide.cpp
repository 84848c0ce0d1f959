/*
 * Works out the swirl pushes of eight texture points at once with AVX2, matching the four-lane
 * code rounding for rounding. swirlDisplacementsOfEight asks haveWideLanes before entering
 * pushesOfEight, which makes one pass over the centres and writes the results only at the end. A
 * false return leaves the output untouched, so the caller must then get the pushes another way.
 * The limits on reach, strength and centres that swirlsFitFourAtATime tests are assumed here, not
 * checked.
 */
#include <algorithm>

#include "render/Swirls.h"

#include "render/WideLanes.h"

#if defined(CORVANTIX_WIDE_LANES)
#include <immintrin.h>
#endif

namespace corvantix {

#if defined(CORVANTIX_WIDE_LANES)

namespace {

// As in the four-lane form: offsets within 16 bits square exactly in pmaddwd, within 2^24 in
// doubles; points this close to 0 keep their differences in 32 bits.
constexpr int32_t kLaneReach = 32767;
constexpr int32_t kLaneCoordinate = 1 << 29;

// Both bounds are exclusive. AVX2 compares integers only for greater-than, so the upper test swaps
// its operands.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i within(__m256i value, __m256i limit, __m256i negativeLimit) {
  return _mm256_and_si256(_mm256_cmpgt_epi32(limit, value), _mm256_cmpgt_epi32(value, negativeLimit));
}

// dx² + dy² of four lanes, summed exactly in doubles and rounded once to float.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128 sumOfSquares(__m128i x, __m128i y) {
  const __m256d xs = _mm256_cvtepi32_pd(x), ys = _mm256_cvtepi32_pd(y);
  return _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(xs, xs), _mm256_mul_pd(ys, ys)));
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256 squaredDistances(__m256i dx, __m256i dy, bool narrow) {
  // Each lane packs dx into its low half and dy into its high half, and pmaddwd squares and adds
  // them: dx = 3, dy = -4 gives 9 + 16 = 25.
  if (narrow) {
    const __m256i pairs = _mm256_or_si256(_mm256_and_si256(dx, _mm256_set1_epi32(0xFFFF)), _mm256_slli_epi32(dy, 16));
    return _mm256_cvtepi32_ps(_mm256_madd_epi16(pairs, pairs));
  }
  // Offsets below 2^24 have squares below 2^48, so the sum fits a double's 53 bits and only the
  // conversion to float rounds.
  const __m128 low = sumOfSquares(_mm256_castsi256_si128(dx), _mm256_castsi256_si128(dy));
  const __m128 high = sumOfSquares(_mm256_extracti128_si256(dx, 1), _mm256_extracti128_si256(dy, 1));
  return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
}

// swirlDisplacementsOfFour's steps on eight lanes; every operation is the same IEEE one.
[[gnu::target("avx2")]] bool pushesOfEight(const RenderTables& tables, const RenderFrame& frame, const int32_t* x,
                                           const int32_t* y, Displacement* pushes) {
  const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x));
  const __m256i py = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y));
  const __m256i high = _mm256_set1_epi32(kLaneCoordinate + 1), low = _mm256_set1_epi32(-kLaneCoordinate - 1);
  // The mask has one bit per byte, so -1 means all eight points passed; a single point outside
  // refuses the whole group.
  if (_mm256_movemask_epi8(_mm256_and_si256(within(px, high, low), within(py, high, low))) != -1) return false;
  const int32_t reach = tables.swirlRadius == 0 ? 1 : tables.swirlRadius;
  // Reach 128 and strength 64 give 1/256 here. A point 32 to the right of an odd centre then has
  // nx = 128 and t = 96, so it is pushed by 128 / 256 * 96 = 48.
  const float strength =
      static_cast<float>(tables.swirlStrength) / (static_cast<float>(reach) * static_cast<float>(reach));
  const int32_t centres = std::min(frame.swirlCount, kSwirlCentres);
  const __m256i reachLanes = _mm256_set1_epi32(reach), negativeReach = _mm256_set1_epi32(-reach);
  const bool narrow = reach <= kLaneReach;
  const __m256 reachFloat = _mm256_set1_ps(static_cast<float>(reach)), strengthLanes = _mm256_set1_ps(strength);
  const __m256 oneFloat = _mm256_set1_ps(1.0f);
  __m256i pushX = _mm256_setzero_si256(), pushY = _mm256_setzero_si256();
  for (int32_t k = 0; k < centres; ++k) {
    const __m256i dx = _mm256_sub_epi32(px, _mm256_set1_epi32(tables.swirlCentres[k].x));
    const __m256i dy = _mm256_sub_epi32(py, _mm256_set1_epi32(tables.swirlCentres[k].y));
    __m256i near = _mm256_and_si256(within(dx, reachLanes, negativeReach), within(dy, reachLanes, negativeReach));
    if (_mm256_testz_si256(near, near)) continue;
    const __m256 d2Float = squaredDistances(dx, dy, narrow);
    const __m256 inverse = _mm256_div_ps(oneFloat, _mm256_sqrt_ps(_mm256_max_ps(d2Float, oneFloat)));
    // Keep the product with the inverse: taking the root directly may round differently and shift
    // the truncated distance by one.
    const __m256i dist = _mm256_cvttps_epi32(_mm256_mul_ps(inverse, d2Float));
    // This cuts the square down to a circle: at reach 128 the offset (100, 100) passes the box
    // test, but its distance is 141.
    near = _mm256_and_si256(near, _mm256_cmpgt_epi32(reachLanes, dist));
    if (_mm256_testz_si256(near, near)) continue;
    const __m256 t =
        _mm256_cvtepi32_ps(k % 2 == 0 ? _mm256_sub_epi32(dist, reachLanes) : _mm256_sub_epi32(reachLanes, dist));
    const __m256 nx = _mm256_cvtepi32_ps(
        _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(dx), reachFloat), inverse)));
    const __m256 ny = _mm256_cvtepi32_ps(
        _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(dy), reachFloat), inverse)));
    // Letting the compiler use FMA here could fuse these products with the sums below and change
    // the rounding.
    const __m256 alongX = _mm256_mul_ps(_mm256_mul_ps(nx, strengthLanes), t);
    const __m256 alongY = _mm256_mul_ps(_mm256_mul_ps(ny, strengthLanes), t);
    // With both flags set, centres 0 and 1 push along the offset and 2 and 3 turn around,
    // repeating every four.
    const bool radial = (k & 2) == 0 ? frame.monopoles != 0 : frame.vortices == 0;
    const __m256 fromX = _mm256_cvtepi32_ps(pushX), fromY = _mm256_cvtepi32_ps(pushY);
    const __m256 toX = radial ? _mm256_add_ps(alongX, fromX) : _mm256_sub_ps(fromX, alongY);
    const __m256 toY = radial ? _mm256_add_ps(alongY, fromY) : _mm256_add_ps(alongX, fromY);
    // Truncating after each centre is part of the result, so the sums cannot be carried over as
    // floats.
    pushX = _mm256_blendv_epi8(pushX, _mm256_cvttps_epi32(toX), near);
    pushY = _mm256_blendv_epi8(pushY, _mm256_cvttps_epi32(toY), near);
  }
  alignas(32) int32_t outX[8], outY[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(outX), pushX);
  _mm256_store_si256(reinterpret_cast<__m256i*>(outY), pushY);
  for (int lane = 0; lane < 8; ++lane) pushes[lane] = {outX[lane], outY[lane]};
  return true;
}

}  // namespace

// The order matters: the AVX2 code must not run before the processor check has passed.
bool swirlDisplacementsOfEight(const RenderTables& tables, const RenderFrame& frame, const int32_t* x, const int32_t* y,
                               Displacement* pushes) {
  return haveWideLanes() && pushesOfEight(tables, frame, x, y, pushes);
}

#else

bool swirlDisplacementsOfEight(const RenderTables&, const RenderFrame&, const int32_t*, const int32_t*, Displacement*) {
  return false;
}

#endif

}  // namespace corvantix
