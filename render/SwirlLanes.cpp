#include <algorithm>

#include "render/Swirls.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvantix {

namespace {

// In-reach offsets fit 16 bits, so their squares sum exactly in 32 (pmaddwd).
constexpr int32_t kLaneReach = 32767;
// Larger suns' swirls reach further: offsets within 2^24 are exact floats, and their squares
// sum exactly in doubles.
constexpr int32_t kWideLaneReach = 1 << 24;
// Points and centres this close to 0 keep their differences in 32 bits.
constexpr int32_t kLaneCoordinate = 1 << 29;
// Each centre adds at most about the strength, so a hundred of them stay far below 2^31.
constexpr int32_t kLaneStrength = 1 << 20;

int32_t reachOf(const RenderTables& tables) { return tables.swirlRadius == 0 ? 1 : tables.swirlRadius; }

bool insideLanes(int32_t value) { return -kLaneCoordinate <= value && value <= kLaneCoordinate; }

}  // namespace

bool swirlsFitFourAtATime(const RenderTables& tables, const RenderFrame& frame) {
  const int32_t reach = reachOf(tables);
  if (reach < 1 || reach > kWideLaneReach) return false;
  if (tables.swirlStrength < -kLaneStrength || tables.swirlStrength > kLaneStrength) return false;
  const int32_t centres = std::min(frame.swirlCount, kSwirlCentres);
  for (int32_t k = 0; k < centres; ++k) {
    if (!insideLanes(tables.swirlCentres[k].x) || !insideLanes(tables.swirlCentres[k].y)) return false;
  }
  return true;
}

#if defined(__SSE2__)

namespace {

__m128i select(__m128i mask, __m128i ifSet, __m128i otherwise) {
  return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, otherwise));
}

// -limit < value < limit in every lane.
__m128i within(__m128i value, __m128i limit, __m128i negativeLimit) {
  return _mm_and_si128(_mm_cmplt_epi32(value, limit), _mm_cmpgt_epi32(value, negativeLimit));
}

// dx² + dy² of four lanes as floats, rounded once from the exact sum as the scalar code's
// conversion of its 64-bit sum is: pmaddwd where offsets fit 16 bits, doubles up to 2^24.
__m128 squaredDistances(__m128i dx, __m128i dy, bool narrow) {
  if (narrow) {
    const __m128i pairs = _mm_or_si128(_mm_and_si128(dx, _mm_set1_epi32(0xFFFF)), _mm_slli_epi32(dy, 16));
    return _mm_cvtepi32_ps(_mm_madd_epi16(pairs, pairs));
  }
  const auto sumOfSquares = [](__m128i x, __m128i y) {
    const __m128d xs = _mm_cvtepi32_pd(x), ys = _mm_cvtepi32_pd(y);
    return _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(xs, xs), _mm_mul_pd(ys, ys)));
  };
  const __m128 low = sumOfSquares(dx, dy);
  const __m128 high =
      sumOfSquares(_mm_shuffle_epi32(dx, _MM_SHUFFLE(1, 0, 3, 2)), _mm_shuffle_epi32(dy, _MM_SHUFFLE(1, 0, 3, 2)));
  return _mm_movelh_ps(low, high);
}

bool pointsInsideLanes(__m128i x, __m128i y) {
  const __m128i high = _mm_set1_epi32(kLaneCoordinate + 1), low = _mm_set1_epi32(-kLaneCoordinate - 1);
  return _mm_movemask_epi8(_mm_and_si128(within(x, high, low), within(y, high, low))) == 0xFFFF;
}

}  // namespace

// Every step is the scalar one in the same order, on values it holds exactly: the offsets are
// 32-bit, their squares summed in 32 bits, and the float operations the very IEEE ones; a float
// product of two exact small integers rounds like the conversion of their 64-bit product.
void swirlDisplacementsOfFour(const RenderTables& tables, const RenderFrame& frame, const int32_t* x, const int32_t* y,
                              Displacement* pushes) {
  const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x));
  const __m128i py = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
  if (!pointsInsideLanes(px, py)) {
    for (int lane = 0; lane < 4; ++lane) pushes[lane] = swirlDisplacement(tables, frame, x[lane], y[lane]);
    return;
  }
  const int32_t reach = reachOf(tables);
  const float strength =
      static_cast<float>(tables.swirlStrength) / (static_cast<float>(reach) * static_cast<float>(reach));
  const int32_t centres = std::min(frame.swirlCount, kSwirlCentres);
  const __m128i reachLanes = _mm_set1_epi32(reach), negativeReach = _mm_set1_epi32(-reach);
  const __m128i zero = _mm_setzero_si128();
  const bool narrow = reach <= kLaneReach;
  const __m128 reachFloat = _mm_set1_ps(static_cast<float>(reach)), strengthLanes = _mm_set1_ps(strength);
  const __m128 oneFloat = _mm_set1_ps(1.0f);
  __m128i pushX = zero, pushY = zero;
  for (int32_t k = 0; k < centres; ++k) {
    const __m128i dx = _mm_sub_epi32(px, _mm_set1_epi32(tables.swirlCentres[k].x));
    const __m128i dy = _mm_sub_epi32(py, _mm_set1_epi32(tables.swirlCentres[k].y));
    __m128i near = _mm_and_si128(within(dx, reachLanes, negativeReach), within(dy, reachLanes, negativeReach));
    if (_mm_movemask_epi8(near) == 0) continue;
    // Lanes out of reach compute garbage that the mask discards.
    const __m128 d2Float = squaredDistances(dx, dy, narrow);
    // On the centre (d2 = 0) the inverse is 1, as 1 / sqrt(1); elsewhere d2 is at least 1, so
    // the inverse never exceeds 1 and the scalar code's clamp to 1 never applies.
    const __m128 inverse = _mm_div_ps(oneFloat, _mm_sqrt_ps(_mm_max_ps(d2Float, oneFloat)));
    const __m128i dist = _mm_cvttps_epi32(_mm_mul_ps(inverse, d2Float));
    near = _mm_and_si128(near, _mm_cmplt_epi32(dist, reachLanes));
    if (_mm_movemask_epi8(near) == 0) continue;
    const __m128 t = _mm_cvtepi32_ps(k % 2 == 0 ? _mm_sub_epi32(dist, reachLanes) : _mm_sub_epi32(reachLanes, dist));
    const __m128 nx =
        _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_mul_ps(_mm_mul_ps(_mm_cvtepi32_ps(dx), reachFloat), inverse)));
    const __m128 ny =
        _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_mul_ps(_mm_mul_ps(_mm_cvtepi32_ps(dy), reachFloat), inverse)));
    const __m128 alongX = _mm_mul_ps(_mm_mul_ps(nx, strengthLanes), t);
    const __m128 alongY = _mm_mul_ps(_mm_mul_ps(ny, strengthLanes), t);
    const bool radial = (k & 2) == 0 ? frame.monopoles != 0 : frame.vortices == 0;
    const __m128 fromX = _mm_cvtepi32_ps(pushX), fromY = _mm_cvtepi32_ps(pushY);
    const __m128 toX = radial ? _mm_add_ps(alongX, fromX) : _mm_sub_ps(fromX, alongY);
    const __m128 toY = radial ? _mm_add_ps(alongY, fromY) : _mm_add_ps(alongX, fromY);
    pushX = select(near, _mm_cvttps_epi32(toX), pushX);
    pushY = select(near, _mm_cvttps_epi32(toY), pushY);
  }
  alignas(16) int32_t outX[4], outY[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(outX), pushX);
  _mm_store_si128(reinterpret_cast<__m128i*>(outY), pushY);
  for (int lane = 0; lane < 4; ++lane) pushes[lane] = {outX[lane], outY[lane]};
}

#else

void swirlDisplacementsOfFour(const RenderTables& tables, const RenderFrame& frame, const int32_t* x, const int32_t* y,
                              Displacement* pushes) {
  for (int lane = 0; lane < 4; ++lane) pushes[lane] = swirlDisplacement(tables, frame, x[lane], y[lane]);
}

#endif

}  // namespace corvantix
