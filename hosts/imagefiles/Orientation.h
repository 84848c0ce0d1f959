// The orientation tag of EXIF and TIFF: how the stored rows stand to the picture its viewers
// show. 1 upright, 2 mirrored, 3 upside down, 4 upside down and mirrored, 5 to 8 stored on
// their side (6: to be turned a quarter clockwise, 8: anticlockwise).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "hosts/engine/Engine.h"

namespace corvantix::hosts {

// Turns the document as its viewers show it; a value outside 2..8 leaves it as it is. Empty
// on success, otherwise why not (no memory for the turned copy).
std::string turnUpright(EngineDocument& document, int orientation);

// The orientation an EXIF block gives (the APP1 payload, from "Exif\0\0" on); 1 when it gives
// none or cannot be read.
int exifOrientation(const uint8_t* data, size_t size);

}  // namespace corvantix::hosts
