// The section table of an ELF64 little-endian file, read from its bytes alone.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace corvantix::hosts {

struct ElfSection {
  std::string name;
  uint32_t type = 0;
  std::span<const uint8_t> bytes;  // empty for sections that take no room in the file
};

// Every section header and name is checked against the file's size; a truncated or corrupt
// file gives false and a text saying what does not fit.
bool readElfSections(std::span<const uint8_t> file, std::vector<ElfSection>& out, std::string& error);

}  // namespace corvantix::hosts
