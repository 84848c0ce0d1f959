// A TIFF's strips deflated on all processors: each strip's rows put through the predictor a
// reader expects (horizontal differencing for integer samples, the floating-point predictor for
// floats) and compressed as a zlib stream of its own, ready for TIFFWriteRawStrip.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// The strips, each compressed at the level of `compression` (not none), or the problem
// (kWriteCancelled when cancelled).
std::string deflateTiffStrips(const TiffRowSource& rows, uint32_t rowsPerStrip, ImageCompression compression,
                              std::vector<std::vector<uint8_t>>& strips);

}  // namespace corvantix::hosts
