/*
 * Builds a small ELF file in memory: header, section contents, names table, padding, then the
 * section table. Offsets are noted while the contents are appended, and the headers are filled in
 * afterwards, when the positions they refer to are known.
 */
#include "fuzz/seeds/MiniElf.h"

#include <cstring>

namespace corvantix::hosts {

namespace {

constexpr std::size_t kHeaderSize = 64;
constexpr std::size_t kSectionHeaderSize = 64;
constexpr uint32_t kProgbits = 1, kStringTable = 3;

// Overwrites bytes in place without growing the vector, so the space must exist already. Values go
// out in the machine's byte order, which has to be little-endian to match the identity bytes.
template <class T>
void putAt(std::vector<uint8_t>& out, std::size_t at, T value) {
  std::memcpy(out.data() + at, &value, sizeof value);
}

}  // namespace

std::vector<uint8_t> miniElf(std::span<const MiniElfSection> sections) {
  // Section 0 is the null section; the names table comes last.
  std::string names(1, '\0');
  std::vector<uint32_t> nameOffsets;
  for (const MiniElfSection& section : sections) {
    // Noted before the name is appended. Names of 2 and 3 characters start at 1 and 4, after the
    // leading zero byte and the first name's terminator.
    nameOffsets.push_back(uint32_t(names.size()));
    names += section.name + '\0';
  }
  const uint32_t namesNameOffset = uint32_t(names.size());
  names += std::string(".shstrtab") + '\0';

  std::vector<uint8_t> out(kHeaderSize);
  std::vector<uint64_t> offsets;
  for (const MiniElfSection& section : sections) {
    offsets.push_back(out.size());
    out.insert(out.end(), section.bytes.begin(), section.bytes.end());
  }
  const uint64_t namesOffset = out.size();
  out.insert(out.end(), names.begin(), names.end());
  while (out.size() % 8) out.push_back(0);

  const uint64_t tableOffset = out.size();
  // The two extra entries are the null section and the names table.
  const uint16_t count = uint16_t(sections.size() + 2);
  // Growing the vector fills it with zeros, which completes the null section and the header fields
  // left unset below.
  out.resize(out.size() + count * kSectionHeaderSize);
  auto sectionHeader = [&](std::size_t index, uint32_t name, uint32_t type, uint64_t offset, uint64_t size) {
    const std::size_t at = tableOffset + index * kSectionHeaderSize;
    putAt<uint32_t>(out, at, name);
    putAt<uint32_t>(out, at + 4, type);
    putAt<uint64_t>(out, at + 24, offset);
    putAt<uint64_t>(out, at + 32, size);
    putAt<uint64_t>(out, at + 48, 1);  // alignment
  };
  // Shifted by one because index 0 belongs to the null section.
  for (std::size_t i = 0; i < sections.size(); ++i)
    sectionHeader(i + 1, nameOffsets[i], kProgbits, offsets[i], sections[i].bytes.size());
  sectionHeader(count - 1, namesNameOffset, kStringTable, namesOffset, names.size());

  const uint8_t identity[16] = {0x7F, 'E', 'L', 'F', 2 /* 64-bit */, 1 /* little-endian */, 1 /* version */};
  std::memcpy(out.data(), identity, sizeof identity);
  putAt<uint16_t>(out, 16, 3);   // shared object
  putAt<uint16_t>(out, 18, 62);  // x86-64
  putAt<uint32_t>(out, 20, 1);   // version
  putAt<uint64_t>(out, 40, tableOffset);
  putAt<uint16_t>(out, 52, uint16_t(kHeaderSize));
  putAt<uint16_t>(out, 58, uint16_t(kSectionHeaderSize));
  putAt<uint16_t>(out, 60, count);
  putAt<uint16_t>(out, 62, uint16_t(count - 1));  // names table index
  return out;
}

}  // namespace corvantix::hosts
