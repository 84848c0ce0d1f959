// Moving thumbnail pixels between a settings file's section and the Thumbnail buffer.
#pragma once

#include "settings/ThumbnailSection.h"

namespace corvantix {

struct ImageBuffer;

// The Thumbnail buffer as 128 × 128 pixels, through a temporary 8-bit buffer. False when
// the buffer has no pixels or memory runs out.
bool thumbnailPixelsOf(const ImageBuffer& thumbnail, ThumbnailPixels& pixels);

// Copies pixels into the Thumbnail buffer (resampling when the sizes differ) through a
// temporary 8-bit buffer with its pyramid. False when nothing was copied.
bool storeThumbnail(const ThumbnailPixels& pixels, ImageBuffer& thumbnail);

}  // namespace corvantix
