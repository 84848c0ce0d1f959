/*
 * Sums the push of each swirl centre on one texture point, strongest close to the centre and
 * fading in a straight line to nothing at the reach.
 */
#include "render/Swirls.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/Saturate.h"

namespace corvantix {

Displacement swirlDisplacement(const RenderTables& tables, const RenderFrame& frame, int32_t x, int32_t y) {
  const int32_t reach = tables.swirlRadius == 0 ? 1 : tables.swirlRadius;
  const float strength =
      static_cast<float>(tables.swirlStrength) / (static_cast<float>(reach) * static_cast<float>(reach));
  const int32_t centres = std::min(frame.swirlCount, kSwirlCentres);
  Displacement push{0, 0};
  for (int32_t k = 0; k < centres; ++k) {
    const int64_t dx = static_cast<int64_t>(x) - tables.swirlCentres[k].x;
    const int64_t dy = static_cast<int64_t>(y) - tables.swirlCentres[k].y;
    // This box test spares distant centres the square root and keeps both offsets below 2^31, so
    // the sum of their squares fits in 64 bits.
    if (std::llabs(dx) >= reach || std::llabs(dy) >= reach) continue;
    const int64_t d2 = dx * dx + dy * dy;
    // On the centre itself the distance is 0 (not 0 / 0) and the direction vanishes: no push.
    float inverse = d2 == 0 ? 1 : 1 / std::sqrt(static_cast<float>(d2));
    const int32_t dist = d2 == 0 ? 0 : saturateTo<int32_t>(inverse * static_cast<float>(d2));
    if (dist >= reach) continue;
    // Within a pair such as 0 and 1, the even centre gets a negative t and the odd one a positive
    // t, so they act in opposite directions.
    const float t = static_cast<float>((k % 2 == 0) ? int64_t{dist} - reach : int64_t{reach} - dist);
    if (dist < 1 && inverse > 1) inverse = 1;
    const float nx = static_cast<float>(saturateTo<int32_t>(static_cast<float>(dx * reach) * inverse));
    const float ny = static_cast<float>(saturateTo<int32_t>(static_cast<float>(dy * reach) * inverse));
    // Centres 0, 1, 4, 5 and so on follow `monopoles`, the others follow `vortices`. With both
    // flags off the first pair turns the texture and the second moves it radially; with both on
    // they swap roles.
    const bool radial = (k & 2) == 0 ? frame.monopoles != 0 : frame.vortices == 0;
    if (radial) {
      // With reach 10, swirlStrength 20 and offset (3, 4) from centre 0, the distance is 5, t is
      // -5, (nx, ny) is (6, 8) and strength is 0.2, which adds (-6, -8).
      push.dx = saturateTo<int32_t>(nx * strength * t + static_cast<float>(push.dx));
      push.dy = saturateTo<int32_t>(ny * strength * t + static_cast<float>(push.dy));
    } else {
      push.dx = saturateTo<int32_t>(static_cast<float>(push.dx) - ny * strength * t);
      push.dy = saturateTo<int32_t>(nx * strength * t + static_cast<float>(push.dy));
    }
  }
  return push;
}

}  // namespace corvantix
