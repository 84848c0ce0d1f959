// The descriptor target's input: a document choice, then keyed values. Known keys, types and
// enumeration codes are one byte each, so mutations land on values the plug-in reads, while
// escape bytes still let any raw key, type and code through.
//
//   input   u8 document (index into kFuzzDocumentModes, modulo) | u8 play state (modulo 3) | values
//   value   u8 key: < kRawKey: index into the parameter table (modulo), else u32 raw key
//           u8 type (modulo 5): 0 integer i32 | 1 float f64 | 2 boolean u8 | 3 enumerated
//           (u8 type: 0 sun type, 1 glue, else u32 raw | u8 code: < kRawKey an index into the
//           codes of both enumerations and '<NO>', else u32 raw) | 4 raw type u32, i32, f64
//   Multi-byte numbers are little-endian; a value cut short by the end of the input is dropped.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "hosts/engine/Engine.h"

namespace corvantix::hosts {

constexpr uint8_t kRawKey = 0xF0;

inline constexpr int16_t kFuzzDocumentModes[] = {kPiModeRgb,    kPiModeGrayScale, kPiModeRgb48,
                                                 kPiModeGray16, kPiModeRgb96,     kPiModeGray32};

struct FuzzDescriptorRun {
  int16_t imageMode = kPiModeRgb;
  int32_t playInfo = kPiPlayDontDisplay;
  Descriptor values;
};

FuzzDescriptorRun decodeDescriptorRun(std::span<const uint8_t> input);
// The inverse for seeds: the shortest input that decodes to the run.
std::vector<uint8_t> encodeDescriptorRun(const FuzzDescriptorRun& run);

}  // namespace corvantix::hosts
