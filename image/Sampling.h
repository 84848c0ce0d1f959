#pragma once

#include <cstdint>

#include "image/ImageBuffer.h"

namespace corvantix {

// The 5 x 5 windowed-sinc value at level coordinates (x, y), in the buffer's own
// scale and unclamped (the negative lobes may overshoot).
RgbaFloat sampleLevel(const ImageBuffer& buffer, int32_t level, float x, float y);

// Samples levels L and L + 1 at normalised (0 ... 1) coordinates and blends them by
// fraction f; the result is on the 0 ... 1 scale.
RgbaFloat sampleBetweenLevels(const ImageBuffer& buffer, int32_t level, float fraction, float x, float y);

}  // namespace corvantix
