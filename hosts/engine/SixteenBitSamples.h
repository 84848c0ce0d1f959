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

// Each host value is read from one or two file samples; fileSampleFromHost16 gives one of them.
// A file sample is kept in one bit: whether it is the other one.
constexpr bool isOtherFileSample16(uint16_t original) {
  return fileSampleFromHost16(hostSampleFromFile16(original)) != original;
}

// What a file gets for a host sample whose file sample was the other one (`other`): that one
// where the host value has two, so that a sample the filter left keeps its lowest bit; else the
// host value rescaled.
constexpr uint16_t keptFileSample16(bool other, uint16_t host) {
  const uint16_t rescaled = fileSampleFromHost16(host);
  if (!other) return rescaled;
  if (rescaled > 0 && hostSampleFromFile16(uint16_t(rescaled - 1)) == host) return uint16_t(rescaled - 1);
  if (rescaled < 65535 && hostSampleFromFile16(uint16_t(rescaled + 1)) == host) return uint16_t(rescaled + 1);
  return rescaled;
}

}  // namespace corvantix::hosts
