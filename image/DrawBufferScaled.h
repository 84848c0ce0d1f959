#pragma once

#include <cstdint>

#include "image/ImageBuffer.h"
#include "image/Rect.h"
#include "pluginapi/FilterRecord.h"

namespace corvantix {

// Draws a PixelRGBA8 buffer into the destination rectangle of a window through the
// host's displayPixels, one level pixel per output pixel: level floor(log2 step), starting
// at level-0 position (startX, startY) and advancing step level-0 pixels per output pixel.
// Draws nothing without displayPixels, without tiles, or when the bytes cannot be had.
void drawBufferScaled(void* platformContext, PiDisplayPixelsProc displayPixels, const Rect& destination,
                      const ImageBuffer& buffer, int32_t startX, int32_t startY, int32_t step);

}  // namespace corvantix
