/*
 * Loads a whole PNG through libpng without asking for any conversion, then turns the row bytes
 * into one 16-bit number per sample.
 */
#include "PngSamples.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

namespace corvantix::hosts {

bool readPngSamples(const std::string& path, PngSamples& picture, std::string& error) {
  const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) {
    error = path + ": cannot be opened";
    return false;
  }
  png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = reader ? png_create_info_struct(reader) : nullptr;
  // libpng reports an error by jumping back to this setjmp, so a failure in a later read call also
  // ends in this branch. Destroying accepts a null reader.
  if (!info || setjmp(png_jmpbuf(reader))) {
    png_destroy_read_struct(&reader, &info, nullptr);
    error = path + ": not a PNG file libpng reads";
    return false;
  }
  png_init_io(reader, file.get());
  png_read_info(reader, info);
  picture.width = png_get_image_width(reader, info);
  picture.height = png_get_image_height(reader, info);
  picture.bitDepth = png_get_bit_depth(reader, info);
  picture.channels = png_get_channels(reader, info);
  std::vector<png_byte> rows(png_get_rowbytes(reader, info) * picture.height);
  std::vector<png_bytep> starts(picture.height);
  for (uint32_t y = 0; y < picture.height; ++y) starts[y] = rows.data() + y * png_get_rowbytes(reader, info);
  png_read_image(reader, starts.data());
  png_destroy_read_struct(&reader, &info, nullptr);
  const size_t bytes = picture.bitDepth == 16 ? 2 : 1;
  picture.samples.resize(rows.size() / bytes);
  // PNG stores 16-bit samples high byte first, so the bytes 0x12 0x34 become 0x1234; at other
  // depths each byte is copied as it is.
  for (size_t i = 0; i < picture.samples.size(); ++i)
    picture.samples[i] = bytes == 2 ? uint16_t(rows[2 * i] << 8 | rows[2 * i + 1]) : rows[i];
  return true;
}

}  // namespace corvantix::hosts
