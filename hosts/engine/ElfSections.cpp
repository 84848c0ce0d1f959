/*
 * Walks the section header table of an ELF image held in memory and turns each header into a name,
 * a type and a view of its bytes. Control goes from the file header to the table bounds, then to
 * the name table, then to the sections, because each step reads at offsets that an earlier one
 * proved to lie inside the file. The byte views point into the caller's buffer, which must outlive
 * them; names are copied.
 */
#include "hosts/engine/ElfSections.h"

#include <cstring>

namespace corvantix::hosts {

namespace {

constexpr size_t kElfHeaderSize = 64;
constexpr size_t kSectionHeaderSize = 64;
constexpr uint32_t kSectionNoBits = 8;
constexpr uint16_t kSectionIndexEscape = 0xffff;

// Assembles the value from single bytes, so host byte order and alignment do not matter: bytes 34
// 12 give 0x1234. There is no bounds check; the range must be proved first.
uint64_t little(std::span<const uint8_t> bytes, size_t at, size_t count) {
  uint64_t value = 0;
  for (size_t i = 0; i < count; ++i) value |= uint64_t(bytes[at + i]) << (8 * i);
  return value;
}

// True when [offset, offset + size) lies inside a file of fileSize bytes.
bool fits(uint64_t offset, uint64_t size, uint64_t fileSize) { return offset <= fileSize && size <= fileSize - offset; }

struct SectionHeader {
  uint32_t name, type;
  uint64_t offset, size;
};

SectionHeader sectionHeader(std::span<const uint8_t> file, uint64_t tableOffset, uint16_t index) {
  const size_t at = size_t(tableOffset) + size_t(index) * kSectionHeaderSize;
  return {uint32_t(little(file, at, 4)), uint32_t(little(file, at + 4, 4)), little(file, at + 24, 8),
          little(file, at + 32, 8)};
}

}  // namespace

bool readElfSections(std::span<const uint8_t> file, std::vector<ElfSection>& out, std::string& error) {
  out.clear();
  if (file.size() < kElfHeaderSize) {
    error = "too short for an ELF header (" + std::to_string(file.size()) + " bytes)";
    return false;
  }
  // The literal is split because a hex escape takes all hex digits that follow, and the E would
  // otherwise join 7f.
  if (std::memcmp(file.data(),
                  "\x7f"
                  "ELF",
                  4) != 0) {
    error = "not an ELF file";
    return false;
  }
  if (file[4] != 2 || file[5] != 1) {
    error = "not a 64-bit little-endian ELF file";
    return false;
  }
  const uint64_t tableOffset = little(file, 0x28, 8);
  const auto entrySize = uint16_t(little(file, 0x3a, 2));
  const auto count = uint16_t(little(file, 0x3c, 2));
  const auto namesIndex = uint16_t(little(file, 0x3e, 2));
  if (count == 0 || namesIndex == kSectionIndexEscape) {
    error = "no section table";
    return false;
  }
  if (entrySize != kSectionHeaderSize) {
    error = "section header size " + std::to_string(entrySize) + " is not 64";
    return false;
  }
  // The count is at most 65535, so the product stays below 4 MiB and cannot wrap; fits subtracts
  // rather than adds, so a huge tableOffset cannot wrap either.
  if (!fits(tableOffset, uint64_t(count) * kSectionHeaderSize, file.size())) {
    error = "section table (" + std::to_string(count) + " headers at byte " + std::to_string(tableOffset) +
            ") runs past the end of the file (" + std::to_string(file.size()) + " bytes)";
    return false;
  }
  if (namesIndex >= count) {
    error = "section name table index " + std::to_string(namesIndex) + " out of range";
    return false;
  }
  const SectionHeader namesHeader = sectionHeader(file, tableOffset, namesIndex);
  if (namesHeader.type == kSectionNoBits || !fits(namesHeader.offset, namesHeader.size, file.size())) {
    error = "section name table runs past the end of the file";
    return false;
  }
  const auto names = file.subspan(size_t(namesHeader.offset), size_t(namesHeader.size));

  for (uint16_t index = 0; index < count; ++index) {
    const SectionHeader header = sectionHeader(file, tableOffset, index);
    // The offset test keeps the length from wrapping below zero; a terminator found inside the
    // table bounds the string copy that follows.
    const void* end =
        header.name < names.size() ? std::memchr(names.data() + header.name, 0, names.size() - header.name) : nullptr;
    if (!end) {
      error = "name of section " + std::to_string(index) + " lies outside the section name table";
      return false;
    }
    ElfSection section;
    section.name = reinterpret_cast<const char*>(names.data() + header.name);
    section.type = header.type;
    // Such a section states a size but holds no file bytes, so its range goes unchecked and the
    // view stays empty.
    if (header.type != kSectionNoBits) {
      if (!fits(header.offset, header.size, file.size())) {
        error = "section " + section.name + " (" + std::to_string(header.size) + " bytes at byte " +
                std::to_string(header.offset) + ") runs past the end of the file (" + std::to_string(file.size()) +
                " bytes)";
        return false;
      }
      section.bytes = file.subspan(size_t(header.offset), size_t(header.size));
    }
    out.push_back(std::move(section));
  }
  return true;
}

}  // namespace corvantix::hosts
