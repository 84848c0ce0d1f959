#pragma once

#include "image/PixelTypes.h"

namespace corvantix {

// Composites top over bottom; a fully transparent top leaves bottom as it is.
void blendOver(const RgbaFloat& top, RgbaFloat& bottom);

}  // namespace corvantix
