/*
 * Reads the PNG in two steps, header and then pixels, and fills the caller's picture only after
 * both have succeeded.
 */
#include "resources/PngDecoder.h"

#include <png.h>

#include <cstring>

namespace corvantix {

bool decodePng(std::span<const uint8_t> png, DecodedPicture& picture) {
  picture = {};
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return false;
  // Has to come before PNG_IMAGE_SIZE, which computes the buffer from the format: 4 bytes a pixel
  // here, so 21 x 21 pixels take 1764 bytes.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  picture.width = static_cast<int32_t>(image.width);
  picture.height = static_cast<int32_t>(image.height);
  picture.rgba = std::move(rgba);
  return true;
}

}  // namespace corvantix
