// 16-bit samples as files and editors keep them (0..65535) and as the document keeps them
// (0..32768, the plug-in interface's scale).
#pragma once

#include <cstdint>

namespace corvantix::hosts {

// A file's 16-bit 0..65535 onto the host's 0..32768 and back, rounding to nearest.
constexpr uint16_t hostSampleFromFile16(uint16_t value) {
  return uint16_t((uint32_t(value) * 32768u + 32767u) / 65535u);
}
constexpr uint16_t fileSampleFromHost16(uint16_t value) {
  const uint32_t clamped = value < 32768 ? value : 32768;
  return uint16_t((clamped * 65535u + 16384u) / 32768u);
}

// What a file gets for a host sample that was read from the file's sample `original`: the
// original itself where the filter left the host value as it was read, so that an unchanged
// sample keeps its lowest bit; else the host value rescaled.
constexpr uint16_t keptFileSample16(uint16_t original, uint16_t host) {
  return hostSampleFromFile16(original) == host ? original : fileSampleFromHost16(host);
}

}  // namespace corvantix::hosts
