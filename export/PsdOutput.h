// The PSD writer's output: big-endian values gathered in a 400-byte buffer that goes to the
// file when full and whenever a channel or section ends. After a write fails nothing more is
// written and `failed` says so.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Files.h"

namespace corvantix {

constexpr std::size_t kPsdOutputCapacity = 400;

struct PsdOutput {
  FileHandle file;
  uint8_t pending[kPsdOutputCapacity];
  std::size_t used;
  bool failed = false;
};

void putPsdBytes(PsdOutput& out, const void* bytes, std::size_t count);
void putPsd8(PsdOutput& out, uint8_t value);
void putPsd16(PsdOutput& out, uint16_t value);
void putPsd32(PsdOutput& out, uint32_t value);
void putPsdZeros(PsdOutput& out, std::size_t count);
void flushPsdOutput(PsdOutput& out);

}  // namespace corvantix
