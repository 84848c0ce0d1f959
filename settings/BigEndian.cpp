/*
 * Integers are appended to a growing vector with the most significant byte first, and taken back
 * through takeBytes, which does the bounds check for readInt32.
 */
#include "settings/BigEndian.h"

namespace corvantix {

void putUint8(BigEndianWriter& out, uint8_t value) { out.bytes.push_back(value); }

void putUint16(BigEndianWriter& out, uint16_t value) {
  out.bytes.push_back(uint8_t(value >> 8));
  out.bytes.push_back(uint8_t(value));
}

void putUint32(BigEndianWriter& out, uint32_t value) {
  putUint16(out, uint16_t(value >> 16));
  putUint16(out, uint16_t(value));
}

void putInt32(BigEndianWriter& out, int32_t value) { putUint32(out, uint32_t(value)); }

void putBytes(BigEndianWriter& out, const void* data, std::size_t count) {
  const auto* first = static_cast<const uint8_t*>(data);
  out.bytes.insert(out.bytes.end(), first, first + count);
}

// The reader borrows the vector's storage: growing or destroying the vector leaves it dangling.
BigEndianReader readerOf(const std::vector<uint8_t>& bytes) { return {bytes.data(), bytes.size(), 0}; }

bool takeBytes(BigEndianReader& in, std::size_t count, const uint8_t*& start) {
  // Subtracting cannot wrap while position stays within size, whereas position + count could.
  if (in.size - in.position < count) {
    in.position = in.size;
    return false;
  }
  start = in.data + in.position;
  in.position += count;
  return true;
}

bool readInt32(BigEndianReader& in, int32_t& value) {
  const uint8_t* b;
  if (!takeBytes(in, 4, b)) return false;
  // Widening before the shift keeps a high first byte out of the sign bit of an int. FF FF FF FE
  // gives -2.
  value = int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]));
  return true;
}

}  // namespace corvantix
