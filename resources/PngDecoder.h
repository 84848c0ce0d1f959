// PNG files to RGBA8 pixels, through libpng.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace corvantix {

struct DecodedPicture {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows of width * 4 bytes, top row first
};

// False, with `picture` left empty, when the bytes are not a PNG file libpng can read.
bool decodePng(std::span<const uint8_t> png, DecodedPicture& picture);

}  // namespace corvantix
