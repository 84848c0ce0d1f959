// The render target's input: a depth choice, then raw 32-bit words for the settings fields the
// renderer reads, in the order of one table. Integers take the word as it is, colours its low
// 16 bits and floats its bit pattern (NaN and infinities included). Fields past the end of the
// input keep their defaults.
//
//   input   u8 depth (8, 16, 32 by the byte modulo 3) | u32 little-endian per field
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "settings/SettingsRecord.h"

namespace corvantix::hosts {

struct FuzzRenderRun {
  int32_t depthBits = 16;
  SettingsRecord settings{};
};

FuzzRenderRun decodeRenderRun(std::span<const uint8_t> input);
// The inverse for seeds: every field of the table, written from the settings.
std::vector<uint8_t> encodeRenderRun(const FuzzRenderRun& run);

}  // namespace corvantix::hosts
