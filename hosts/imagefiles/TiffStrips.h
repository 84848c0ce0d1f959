// A TIFF's strips deflated on all processors: each strip's rows put through the predictor a
// reader expects (horizontal differencing for integer samples, the floating-point predictor for
// floats) and compressed as a zlib stream of its own, ready for TIFFWriteRawStrip.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "hosts/imagefiles/ImageFiles.h"

namespace corvantix::hosts {

struct TiffRowSource {
  uint32_t height;
  size_t rowBytes;
  int32_t samplesPerPixel;
  int32_t sampleBytes;  // 1, 2 (unsigned integers) or 4 (floats)
  // Writes the file bytes of row y, in the file's byte order, into `to`; any thread may call it.
  void (*row)(const void* context, uint32_t y, uint8_t* to);
  const void* context;
  bool (*cancelled)() = nullptr;  // asked before each strip; true stops them all
};

// Rows per strip for strips of about a megabyte.
uint32_t tiffRowsPerStrip(size_t rowBytes);

// Compresses the strips at the level of `compression` (not none) and hands each to `write` in
// order as soon as it and the strips before it are done, letting it go once written. Returns an
// empty text or the problem (kWriteCancelled when cancelled, kStripNotWritten once `write`
// returned false).
constexpr const char kStripNotWritten[] = "a strip could not be written";
std::string deflateTiffStrips(const TiffRowSource& rows, uint32_t rowsPerStrip, ImageCompression compression,
                              const std::function<bool(uint32_t strip, const uint8_t* bytes, size_t count)>& write);

}  // namespace corvantix::hosts
