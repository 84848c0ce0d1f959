// Gives the host back exactly what it lent.
#include <cstring>

#include "tests/plugins/TestFilter.h"

namespace corvantix {

void filterBlock(const FilterRecord& r, int32_t width, int32_t height) {
  const size_t rowBytes = size_t(width) * size_t(r.planes) * sampleBytesOf(r);
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(static_cast<uint8_t*>(r.outData) + ptrdiff_t(y) * r.outRowBytes,
                static_cast<const uint8_t*>(r.inData) + ptrdiff_t(y) * r.inRowBytes, rowBytes);
}

}  // namespace corvantix
