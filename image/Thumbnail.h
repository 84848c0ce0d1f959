// The Thumbnail buffer's operations that need no window: the neutral placeholder,
// building it from the 8-bit source copy, and copies to and from other buffers.
#pragma once

#include <cstdint>

#include "image/ImageBuffer.h"
#include "pluginapi/FilterRecord.h"

namespace corvantix {

constexpr int32_t kThumbnailSize = 128;

// Rows 0 ... 127 in gray 255 - row, opaque; nothing without tiles.
void fillThumbnailPlaceholder(ImageBuffer& thumbnail);

// The 8-bit planar source copy: plane p starts at p x planeSize, rows width bytes apart.
struct PlanarImage8 {
  const uint8_t* pixels;
  int32_t width, height, planes, planeSize;
};

// The placeholder, then the largest centred square of the source resampled into the
// thumbnail. Nothing without tiles; only the placeholder when the source is empty.
PiResult buildThumbnailFromImage(ImageBuffer& thumbnail, const PlanarImage8& source);

PiResult copyThumbnailOut(const ImageBuffer& thumbnail, ImageBuffer& destination);
PiResult copyThumbnailIn(ImageBuffer& thumbnail, const ImageBuffer& source);

}  // namespace corvantix
