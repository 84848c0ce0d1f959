// A minimal ELF64 little-endian file: a header, the given sections and their section table.
// Enough for a host's resource reader; it holds no code.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace corvantix::hosts {

struct MiniElfSection {
  std::string name;
  std::span<const uint8_t> bytes;
};

std::vector<uint8_t> miniElf(std::span<const MiniElfSection> sections);

}  // namespace corvantix::hosts
