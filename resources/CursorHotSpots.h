// Where each cursor resource points: shared by the picture generator, which draws the cursor
// around it, and the resource reader, which reports it.
#pragma once

#include <cstdint>

namespace corvantix {

struct CursorHotSpot {
  int32_t id, x, y;
};

inline constexpr CursorHotSpot kCursorHotSpots[] = {
    {107, 8, 8},  // closed hand, while the preview is dragged
    {109, 2, 1},  // pointing hand, over the preview
};

}  // namespace corvantix
