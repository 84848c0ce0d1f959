#pragma once

#include <cstdint>

#include "render/PixelFrame.h"

namespace corvantix {

// Light above maxv spills into the other channels, so an over-bright orange core turns white.
// Cascades pass a second overflow on to the remaining channel (used for the summed light).
void saturationSpill(Light& light, int64_t maxv, bool cascades);

}  // namespace corvantix
