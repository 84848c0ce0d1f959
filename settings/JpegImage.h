// JPEG coding of image buffers: the pictures of settings files and catalog pages.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/Rect.h"
#include "settings/JpegCodec.h"

namespace corvantix {

struct ImageBuffer;

// Compresses a rectangle of level 0 (at least 16 × 16; positions outside the buffer repeat
// its edge) into out. Returns the number of bytes, or 0 on failure. A capacity of
// width × height × 6 always holds the stream.
std::size_t encodeJpeg(const ImageBuffer& image, Rect area, int quality, uint8_t* out, std::size_t capacity,
                       const JpegSegments& segments);

// Decompresses into level 0 of an 8-bit, 16-bit or float buffer; pixels the stream does
// not reach keep their values.
JpegDecodeResult decodeJpeg(const uint8_t* bytes, std::size_t count, ImageBuffer& image);

}  // namespace corvantix
