/*
 * Collects small writes in a fixed buffer and passes them on in larger pieces; the number
 * functions all end in putPsdBytes, so filling and flushing are handled in one place.
 */
#include "export/PsdOutput.h"

#include <algorithm>
#include <cstring>

namespace corvantix {

void flushPsdOutput(PsdOutput& out) {
  if (out.used > 0 && !out.failed && !writeToFile(out.file, out.pending, out.used)) out.failed = true;
  // Emptied even after a failure, so putPsdBytes keeps finding room and its loop ends.
  out.used = 0;
}

void putPsdBytes(PsdOutput& out, const void* bytes, std::size_t count) {
  const auto* from = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    // Never 0, because a full buffer is flushed at once: with 26 bytes pending, 1000 more go in as
    // 374, 400 and 226.
    const std::size_t step = std::min(count, kPsdOutputCapacity - out.used);
    std::memcpy(out.pending + out.used, from, step);
    out.used += step;
    from += step;
    count -= step;
    if (out.used == kPsdOutputCapacity) flushPsdOutput(out);
  }
}

void putPsd8(PsdOutput& out, uint8_t value) { putPsdBytes(out, &value, 1); }

void putPsd16(PsdOutput& out, uint16_t value) {
  const uint8_t bytes[2] = {uint8_t(value >> 8), uint8_t(value)};
  putPsdBytes(out, bytes, 2);
}

void putPsd32(PsdOutput& out, uint32_t value) {
  const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
  putPsdBytes(out, bytes, 4);
}

void putPsdZeros(PsdOutput& out, std::size_t count) {
  for (; count > 0; --count) putPsd8(out, 0);
}

}  // namespace corvantix
