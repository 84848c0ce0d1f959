#pragma once

#include <cstdint>

#include "render/PixelFrame.h"
#include "render/RenderTables.h"

namespace corvantix {

// Swirl centres push the body texture: vortices turn it around them, monopoles push it out
// or pull it in. The push is a float sum rounded to whole units after every centre, so its
// result depends on the order of the centres and on every rounding.
struct Displacement {
  int32_t dx, dy;
};

// The summed push of the swirl centres within reach of (x, y).
Displacement swirlDisplacement(const RenderTables& tables, const RenderFrame& frame, int32_t x, int32_t y);

// Whether swirlDisplacementsOfFour may serve these tables: a reach (up to 2^24), a strength and
// centres small enough that its lanes hold every value exactly and no push ever saturates.
bool swirlsFitFourAtATime(const RenderTables& tables, const RenderFrame& frame);

// The pushes of four texture points at once, equal to four calls of swirlDisplacement, for
// tables that swirlsFitFourAtATime accepts. The four points share each pass over the centres,
// and the square roots and divisions, most of the cost, are done four at a time.
void swirlDisplacementsOfFour(const RenderTables& tables, const RenderFrame& frame, const int32_t* x, const int32_t* y,
                              Displacement* pushes);

// The pushes of eight points, as swirlDisplacementsOfFour's, where the processor has AVX2 and
// the points are within its lanes' reach; false (and nothing written) otherwise.
bool swirlDisplacementsOfEight(const RenderTables& tables, const RenderFrame& frame, const int32_t* x, const int32_t* y,
                               Displacement* pushes);

}  // namespace corvantix
