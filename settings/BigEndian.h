// Big-endian integers in memory: the byte order of settings files and of the metadata
// blocks embedded in pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvantix {

struct BigEndianWriter {
  std::vector<uint8_t> bytes;
};

void putUint8(BigEndianWriter& out, uint8_t value);
void putUint16(BigEndianWriter& out, uint16_t value);
void putUint32(BigEndianWriter& out, uint32_t value);
void putInt32(BigEndianWriter& out, int32_t value);
void putBytes(BigEndianWriter& out, const void* data, std::size_t count);

// Reads from a byte range that may end anywhere: a read past the end fails, leaves the
// destination as it was, and moves the reader to the end.
struct BigEndianReader {
  const uint8_t* data;
  std::size_t size;
  std::size_t position;
};

BigEndianReader readerOf(const std::vector<uint8_t>& bytes);
bool readInt32(BigEndianReader& in, int32_t& value);
// Points at the next count bytes and steps past them.
bool takeBytes(BigEndianReader& in, std::size_t count, const uint8_t*& start);

}  // namespace corvantix
