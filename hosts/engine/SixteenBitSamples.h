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

}  // namespace corvantix::hosts
