// The image data of a PNG, its rows filtered and deflated on all processors: the rows are cut
// into bands, and each band is filtered and deflated on its own, its deflate stream primed with
// the filtered bytes just before it and ended on a byte boundary by a full flush, so that the
// bands one after the other are a single deflate stream (as parallel gzip makes it). The zlib
// stream's Adler-32 is combined from the bands' own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "hosts/imagefiles/ImageFiles.h"

namespace corvantix::hosts {

struct PngRowSource {
  uint32_t height;
  size_t rowBytes;     // the file's bytes of one row, without the filter byte
  int32_t pixelBytes;  // bytes of one pixel, for the filters
  // Writes the file bytes of row y into `to` (rowBytes of them); any thread may call it.
  void (*row)(const void* context, uint32_t y, uint8_t* to);
  const void* context;
  bool (*cancelled)() = nullptr;  // asked before each row; true stops every band
};

// Hands the image's IDAT chunks to `write` in order, whole (length, type, data, CRC), one per
// band as soon as it and the bands before it are deflated, and a last one with the Adler-32; a
// band is let go once written, so only the bands in work are held. Returns an empty text, or the
// problem (out of memory, a zlib failure, kWriteCancelled, or kChunkNotWritten once `write`
// returned false).
constexpr const char kChunkNotWritten[] = "the image data could not be written";
std::string deflatePngRows(const PngRowSource& rows, ImageCompression compression,
                           const std::function<bool(const uint8_t* bytes, size_t count)>& write);

}  // namespace corvantix::hosts
