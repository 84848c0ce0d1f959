// JPEG coding of plain pixel arrays in memory, through libjpeg.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvantix {

// Optional segments written after the comment; a null pointer leaves a segment out.
struct JpegSegments {
  const uint8_t* exif = nullptr;  // APP1 payload
  std::size_t exifSize = 0;
  const uint8_t* iptc = nullptr;  // APP13 payload
  std::size_t iptcSize = 0;
};

// Compresses width × height pixels of 3 bytes (red, green, blue), row after row, into out.
// Returns the number of bytes written, or 0 when libjpeg fails or the stream would not
// fit into capacity.
std::size_t compressJpeg(const uint8_t* rgb, int width, int height, int quality, const JpegSegments& segments,
                         uint8_t* out, std::size_t capacity);

// A target of 4 bytes per pixel (red, green, blue, alpha), row after row.
struct Rgba8Pixels {
  uint8_t* bytes;
  int width;
  int height;
};

struct JpegDecodeResult {
  int columns, rows;  // the part of the target that holds decoded pixels
  bool complete;      // the whole stream decoded without an error
};

// Decompresses into the target's top-left corner, clipping what does not fit; a gray
// stream gives gray in all three colour channels, and alpha is 255. Stops at the first
// error, leaving the rows decoded so far in place.
JpegDecodeResult decompressJpeg(const uint8_t* bytes, std::size_t count, Rgba8Pixels target);

}  // namespace corvantix
