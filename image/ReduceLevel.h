#pragma once

#include <cstdint>

#include "image/ImageBuffer.h"
#include "image/Rect.h"

namespace corvantix {

// Computes the block of level L + 1 (in that level's coordinates, clamped to it) from
// level L with the 32-tap reduction kernel. Reads only level L, writes only the block.
void reduceLevelBlock(ImageBuffer& buffer, int32_t sourceLevel, Rect block);

}  // namespace corvantix
