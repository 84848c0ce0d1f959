// A GIF89a encoder for small palette pictures: one image, a global colour table, LZW data.
#pragma once

#include <cstdint>
#include <vector>

namespace corvantix {

struct GifColour {
  uint8_t red, green, blue;
};

// Pixels are palette indices, row after row. The palette holds 2 to 256 colours; indices
// must lie inside it.
struct GifPicture {
  int32_t width, height;
  std::vector<GifColour> palette;
  std::vector<uint8_t> pixels;
};

// The whole file, from "GIF89a" to the trailer.
std::vector<uint8_t> encodeGif(const GifPicture& picture);

// The LZW code stream of the pixels for a minimum code size of 2 ... 8, packed least
// significant bit first, before it is cut into sub-blocks.
std::vector<uint8_t> lzwCompress(const std::vector<uint8_t>& pixels, int minimumCodeSize);

}  // namespace corvantix
