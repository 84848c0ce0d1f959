#include "hosts/imagefiles/PngWholeStream.h"

#include <libdeflate.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace corvantix::hosts {

namespace {

uint32_t bigEndian32(const uint8_t* bytes) {
  return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

bool readAt(FILE* file, long at, uint8_t* to, size_t count) {
  return std::fseek(file, at, SEEK_SET) == 0 && std::fread(to, 1, count, file) == count;
}

// IHDR of 8 or 16-bit grey (0), RGB (2), grey and alpha (4) or RGBA (6), standard compression
// and filters, not interlaced.
bool plainHeader(const uint8_t* ihdr) {
  if (bigEndian32(ihdr) != 13 || std::memcmp(ihdr + 4, "IHDR", 4) != 0) return false;
  const uint8_t depth = ihdr[16], colourType = ihdr[17];
  const bool plainType = colourType == 0 || colourType == 2 || colourType == 4 || colourType == 6;
  return (depth == 8 || depth == 16) && plainType && ihdr[18] == 0 && ihdr[19] == 0 && ihdr[20] == 0;
}

// The compressed image data held beside the picture while it is inflated: at most a quarter of
// the picture and 32 MiB more, so that reading stays within the memory the rest of a run needs;
// a 16-bit picture's own samples are kept beside it once read, so its data may be as large as
// it. libpng, which inflates as it goes, reads the others.
uint64_t heldBeside(const uint8_t* ihdr) {
  const uint64_t pixels = uint64_t(bigEndian32(ihdr + 8)) * bigEndian32(ihdr + 12);
  const int channels = ihdr[17] == 0 ? 1 : ihdr[17] == 2 ? 3 : ihdr[17] == 4 ? 2 : 4;
  const uint64_t picture = pixels * uint64_t(channels) * (ihdr[16] / 8);
  return (ihdr[16] == 16 ? picture : picture / 4) + (uint64_t(32) << 20);
}

uint8_t paeth(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// One row's filter undone from `in` into `out`, which may lie up to `in` itself (each byte is
// read before the one that overlaps it is written); `above` is the row above, unfiltered.
template <int kPixelBytes>
bool unfilterRow(uint8_t filter, const uint8_t* in, const uint8_t* above, size_t bytes, uint8_t* out) {
  constexpr size_t bpp = kPixelBytes;
  switch (filter) {
    case 0: std::memmove(out, in, bytes); return true;
    case 1:
      for (size_t i = 0; i < bytes; ++i) out[i] = uint8_t(in[i] + (i >= bpp ? out[i - bpp] : 0));
      return true;
    case 2:
      for (size_t i = 0; i < bytes; ++i) out[i] = uint8_t(in[i] + above[i]);
      return true;
    case 3:
      for (size_t i = 0; i < bpp; ++i) out[i] = uint8_t(in[i] + (above[i] >> 1));
      for (size_t i = bpp; i < bytes; ++i) out[i] = uint8_t(in[i] + ((out[i - bpp] + above[i]) >> 1));
      return true;
    case 4:
      for (size_t i = 0; i < bpp; ++i) out[i] = uint8_t(in[i] + above[i]);
      for (size_t i = bpp; i < bytes; ++i) out[i] = uint8_t(in[i] + paeth(out[i - bpp], above[i], above[i - bpp]));
      return true;
    default: return false;
  }
}

using RowUnfilter = bool (*)(uint8_t, const uint8_t*, const uint8_t*, size_t, uint8_t*);

RowUnfilter unfilterFor(int32_t pixelBytes) {
  switch (pixelBytes) {
    case 1: return unfilterRow<1>;
    case 2: return unfilterRow<2>;
    case 3: return unfilterRow<3>;
    case 4: return unfilterRow<4>;
    case 6: return unfilterRow<6>;
    case 8: return unfilterRow<8>;
    default: return nullptr;
  }
}

void swapSamples16(uint8_t* row, size_t bytes) {
  for (size_t i = 0; i + 1 < bytes; i += 2) {
    const uint8_t high = row[i];
    row[i] = row[i + 1];
    row[i + 1] = high;
  }
}

// The filtered rows (a filter byte and rowBytes each) packed from `data` become rows rowBytes
// apart from `data`, in place: row y moves y + 1 bytes towards the front. A 16-bit row is put
// into the machine's order once the row below no longer needs it as the file has it.
bool unfilterInPlace(uint8_t* data, uint32_t height, size_t rowBytes, int32_t pixelBytes, bool sixteenBit) {
  const RowUnfilter unfilter = unfilterFor(pixelBytes);
  if (!unfilter) return false;
  const std::vector<uint8_t> zeros(rowBytes, 0);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* in = data + size_t(y) * (rowBytes + 1);
    uint8_t* out = data + size_t(y) * rowBytes;
    const uint8_t* above = y == 0 ? zeros.data() : out - rowBytes;
    if (!unfilter(in[0], in + 1, above, rowBytes, out)) return false;
    if (sixteenBit && y > 0) swapSamples16(out - rowBytes, rowBytes);
  }
  if (sixteenBit && height > 0) swapSamples16(data + size_t(height - 1) * rowBytes, rowBytes);
  return true;
}

// The run's IDAT chunks read whole and their data put one after the other at the front of
// `stream`, each chunk's CRC checked; false on a short read or a bad CRC.
bool readImageData(FILE* file, const PngImageDataRun& run, std::vector<uint8_t>& stream, size_t& streamBytes) {
  stream.resize(size_t(run.end - run.begin));
  if (!readAt(file, run.begin, stream.data(), stream.size())) return false;
  size_t at = 0;
  streamBytes = 0;
  while (at + 12 <= stream.size()) {
    const size_t length = bigEndian32(stream.data() + at);
    if (length > stream.size() - at - 12) return false;
    const uint8_t* typeAndData = stream.data() + at + 4;
    if (libdeflate_crc32(0, typeAndData, length + 4) != bigEndian32(typeAndData + 4 + length)) return false;
    std::memmove(stream.data() + streamBytes, typeAndData + 4, length);
    streamBytes += length;
    at += length + 12;
  }
  return at == stream.size();
}

}  // namespace

bool findPlainPngImageData(FILE* file, PngImageDataRun& run) {
  run = {};
  uint8_t header[8 + 25];
  const bool plain = readAt(file, 0, header, sizeof header) && plainHeader(header + 8) &&
                     std::fseek(file, 0, SEEK_END) == 0 && (run.fileSize = std::ftell(file)) > 0;
  long at = 8 + 25;
  uint8_t chunk[8];
  // Every chunk's length was checked against the file before.
  while (plain && at + 12 <= run.fileSize && readAt(file, at, chunk, sizeof chunk)) {
    const long next = at + 12 + long(bigEndian32(chunk));
    const bool imageData = std::memcmp(chunk + 4, "IDAT", 4) == 0;
    if (imageData && run.begin == 0) run.begin = at;
    if (run.begin != 0 && run.end == 0 && !imageData) run.end = at;
    if ((imageData && run.end != 0) || std::memcmp(chunk + 4, "tRNS", 4) == 0) break;  // for libpng to judge
    if (std::memcmp(chunk + 4, "IEND", 4) == 0) {
      std::rewind(file);
      return run.begin != 0 && run.end != 0 && uint64_t(run.end - run.begin) <= heldBeside(header + 8);
    }
    at = next;
  }
  std::rewind(file);
  return false;
}

bool decodePngImageData(FILE* file, const PngImageDataRun& run, uint32_t height, size_t rowBytes, int32_t pixelBytes,
                        bool sixteenBit, std::vector<uint8_t>& pixels) {
  try {
    std::vector<uint8_t> stream;
    size_t streamBytes = 0;
    // zlib is held to the window the stream's header declares and libdeflate is not: only
    // streams with the full window are the same to both.
    if (!readImageData(file, run, stream, streamBytes) || streamBytes < 2 || stream[0] != 0x78) return false;
    const size_t pictureBytes = pixels.size(), filteredBytes = size_t(height) * (rowBytes + 1);
    pixels.resize(filteredBytes);
    std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> decompressor(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!decompressor) return false;
    size_t streamUsed = 0, produced = 0;
    const libdeflate_result result = libdeflate_zlib_decompress_ex(
        decompressor.get(), stream.data(), streamBytes, pixels.data(), filteredBytes, &streamUsed, &produced);
    if (result != LIBDEFLATE_SUCCESS || streamUsed != streamBytes || produced != filteredBytes) return false;
    std::vector<uint8_t>().swap(stream);
    if (!unfilterInPlace(pixels.data(), height, rowBytes, pixelBytes, sixteenBit)) return false;
    pixels.resize(pictureBytes);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace corvantix::hosts
