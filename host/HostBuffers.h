#pragma once

#include <cstdint>

#include "pluginapi/FilterRecord.h"

namespace corvantix {

// Scratch memory from the host's buffer pool, or zero-filled heap memory where the host has no
// buffer suite. `buffer` is null for heap memory.
struct HostBlock {
  void* data;
  PiBufferId buffer;
};

enum class WhenHostRefuses { fail, useHeap };
// Host memory comes uncleared; clearing it is only worth its cost where zeros are read.
enum class HostContents { zeroed, uncleared };

// Returns a block with data == nullptr when no memory could be had.
HostBlock allocateHostBlock(int32_t size, WhenHostRefuses whenRefused, HostContents contents);
// Frees the block the way it was obtained and clears it.
void freeHostBlock(HostBlock& block);

}  // namespace corvantix
