/*
 * Turns palette indices into a complete GIF in memory. encodeGif lays out the header, the colour
 * table and the image descriptor, then cuts the stream from lzwCompress into length-prefixed
 * blocks. The compressor must widen its codes at exactly the points where a decoder does, since
 * the stream itself never states a width.
 */
#include "export/GifEncoder.h"

#include <algorithm>
#include <unordered_map>

namespace corvantix {

namespace {

constexpr int kMaxCodeBits = 12;
constexpr uint32_t kCodeLimit = 1u << kMaxCodeBits;

struct CodeWriter {
  std::vector<uint8_t> bytes;
  uint32_t pending = 0;
  int pendingBits = 0;
};

// Codes fill bytes from the low bit up. At most 7 bits wait between calls, so with a 12-bit code
// no more than 19 of the 32 are in use.
void putCode(CodeWriter& out, uint32_t code, int bits) {
  out.pending |= code << out.pendingBits;
  out.pendingBits += bits;
  while (out.pendingBits >= 8) {
    out.bytes.push_back(uint8_t(out.pending & 0xff));
    out.pending >>= 8;
    out.pendingBits -= 8;
  }
}

void putLittle16(std::vector<uint8_t>& out, int32_t value) {
  out.push_back(uint8_t(value & 0xff));
  out.push_back(uint8_t((value >> 8) & 0xff));
}

// The smallest table exponent that holds the colours, at least 1: 5 colours need 3 bits, a table
// of 8.
int bitsForColours(std::size_t colours) {
  int bits = 1;
  while ((std::size_t(1) << bits) < colours) ++bits;
  return bits;
}

}  // namespace

std::vector<uint8_t> lzwCompress(const std::vector<uint8_t>& pixels, int minimumCodeSize) {
  const uint32_t clearCode = 1u << minimumCodeSize;
  const uint32_t endCode = clearCode + 1;
  CodeWriter out;
  std::unordered_map<uint32_t, uint32_t> table;  // (prefix code << 8 | pixel) -> code
  int codeBits = minimumCodeSize + 1;
  // The clear and end codes take the two numbers after the pixel values, so the first new string
  // gets endCode + 1.
  uint32_t lastCode = endCode;  // the highest code in use
  putCode(out, clearCode, codeBits);
  if (pixels.empty()) {
    putCode(out, endCode, codeBits);
  } else {
    uint32_t prefix = pixels[0];
    for (std::size_t i = 1; i < pixels.size(); ++i) {
      // A pixel fills the low 8 bits and the prefix the bits above, so no two pairs share a key.
      const uint32_t key = prefix << 8 | pixels[i];
      if (const auto found = table.find(key); found != table.end()) {
        prefix = found->second;
        continue;
      }
      putCode(out, prefix, codeBits);
      table.emplace(key, ++lastCode);
      // The decoder's table lags one entry behind, so the width grows only when lastCode no longer
      // fits. With a minimum size of 2, codes start at 3 bits, entries 6 and 7 keep that width and
      // entry 8 changes it to 4.
      if (lastCode >= (1u << codeBits) && codeBits < kMaxCodeBits) ++codeBits;
      // The table is full at 4095. The clear code still goes out at the old width, and only then
      // do both sides start again with short codes.
      if (lastCode == kCodeLimit - 1) {
        putCode(out, clearCode, codeBits);
        table.clear();
        codeBits = minimumCodeSize + 1;
        lastCode = endCode;
      }
      prefix = pixels[i];
    }
    putCode(out, prefix, codeBits);
    // The decoder adds one more entry on reading that code, and may widen its codes for it.
    if (lastCode + 1 < kCodeLimit && lastCode + 1 >= (1u << codeBits) && codeBits < kMaxCodeBits) ++codeBits;
    putCode(out, endCode, codeBits);
  }
  // The last byte is filled up with zero bits.
  if (out.pendingBits > 0) out.bytes.push_back(uint8_t(out.pending & 0xff));
  return out.bytes;
}

std::vector<uint8_t> encodeGif(const GifPicture& picture) {
  const int tableBits = bitsForColours(std::max<std::size_t>(picture.palette.size(), 2));
  // GIF allows no minimum code size below 2, even for a two-colour table.
  const int minimumCodeSize = std::max(tableBits, 2);
  std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  putLittle16(out, picture.width);
  putLittle16(out, picture.height);
  // Both size fields hold the exponent less one: 5 colours give tableBits 3 and the byte 0xA2.
  out.push_back(uint8_t(0x80 | (tableBits - 1) << 4 | (tableBits - 1)));  // global table follows
  out.push_back(0);                                                       // background colour index
  out.push_back(0);                                                       // no aspect ratio
  // The table length must be a power of two, so unused entries are filled with black.
  for (std::size_t i = 0; i < (std::size_t(1) << tableBits); ++i) {
    const GifColour colour = i < picture.palette.size() ? picture.palette[i] : GifColour{0, 0, 0};
    out.insert(out.end(), {colour.red, colour.green, colour.blue});
  }
  out.push_back(0x2C);  // image descriptor
  putLittle16(out, 0);
  putLittle16(out, 0);
  putLittle16(out, picture.width);
  putLittle16(out, picture.height);
  out.push_back(0);  // no local table, not interlaced
  out.push_back(uint8_t(minimumCodeSize));
  const std::vector<uint8_t> codes = lzwCompress(picture.pixels, minimumCodeSize);
  // A block's length has one byte, hence 255 at most: 300 bytes become blocks of 255 and 45. A
  // length of zero would end the data, and the loop never writes one.
  for (std::size_t at = 0; at < codes.size(); at += 255) {
    const std::size_t count = std::min<std::size_t>(255, codes.size() - at);
    out.push_back(uint8_t(count));
    out.insert(out.end(), codes.begin() + std::ptrdiff_t(at), codes.begin() + std::ptrdiff_t(at + count));
  }
  out.push_back(0);     // end of the image data
  out.push_back(0x3B);  // trailer
  return out;
}

}  // namespace corvantix
