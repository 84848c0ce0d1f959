/*
 * Reads the orientation number out of an EXIF block and rearranges a document's pixels so that
 * they stand as viewers show them. The two halves share no state: a caller takes the number from
 * the first and hands it to the second. The turn goes through a table of side swaps and mirrorings
 * into a second buffer, which replaces the document's pixels once it is complete.
 */
#include "hosts/imagefiles/Orientation.h"

#include <cstring>
#include <new>
#include <vector>

namespace corvantix::hosts {

namespace {

struct Turn {
  bool swapsSides;          // stored on its side: rows become columns
  bool mirrorsX, mirrorsY;  // of the shown picture, after any swap
};

// By orientation 1..8: where a stored pixel (x, y) goes in the picture as shown.
constexpr Turn kTurns[] = {
    {false, false, false}, {false, true, false}, {false, true, true}, {false, false, true},
    {true, false, false},  {true, true, false},  {true, true, true},  {true, false, true},
};

uint32_t endianValue(const uint8_t* at, size_t bytes, bool bigEndian) {
  uint32_t value = 0;
  // Bytes 01 12 read big-endian give 0x0112, as do 12 01 read little-endian; more than four bytes
  // would not fit the result.
  for (size_t i = 0; i < bytes; ++i) value |= uint32_t(at[i]) << (8 * (bigEndian ? bytes - 1 - i : i));
  return value;
}

}  // namespace

std::string turnUpright(EngineDocument& document, int orientation) {
  if (orientation < 2 || orientation > 8) return {};
  const Turn turn = kTurns[orientation - 1];
  const int32_t width = document.width, height = document.height;
  const int32_t shownWidth = turn.swapsSides ? height : width, shownHeight = turn.swapsSides ? width : height;
  const size_t pixelBytes = size_t(documentPlanes(document)) * size_t(documentSampleBytes(document));
  const size_t rowBytes = size_t(documentRowBytes(document)), shownRowBytes = size_t(shownWidth) * pixelBytes;
  std::vector<uint8_t> shown;
  try {
    // The document is changed only after the copy is finished, so running out of memory here
    // leaves it whole.
    shown.resize(shownRowBytes * size_t(shownHeight));
  } catch (const std::bad_alloc&) {
    return "not enough memory to turn the picture upright";
  }
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = document.pixels.data() + size_t(y) * rowBytes;
    for (int32_t x = 0; x < width; ++x) {
      // With orientation 6, a stored 4 x 3 picture is shown 3 x 4: its pixel (0, 0) goes to column
      // 3 - 1 - 0 = 2 of row 0, the top right corner.
      int32_t shownX = turn.swapsSides ? y : x, shownY = turn.swapsSides ? x : y;
      if (turn.mirrorsX) shownX = shownWidth - 1 - shownX;
      if (turn.mirrorsY) shownY = shownHeight - 1 - shownY;
      std::memcpy(shown.data() + size_t(shownY) * shownRowBytes + size_t(shownX) * pixelBytes,
                  row + size_t(x) * pixelBytes, pixelBytes);
    }
  }
  document.width = shownWidth;
  document.height = shownHeight;
  document.pixels = std::move(shown);
  return {};
}

int exifOrientation(const uint8_t* data, size_t size) {
  constexpr size_t kExifMark = 6;  // "Exif\0\0", then a TIFF header
  // The eight bytes of TIFF header required here also keep bytes - 2 below from wrapping round.
  if (size < kExifMark + 8 || std::memcmp(data, "Exif\0\0", kExifMark) != 0) return 1;
  const uint8_t* tiff = data + kExifMark;
  const size_t bytes = size - kExifMark;
  const bool bigEndian = tiff[0] == 'M' && tiff[1] == 'M';
  if (!bigEndian && !(tiff[0] == 'I' && tiff[1] == 'I')) return 1;
  if (endianValue(tiff + 2, 2, bigEndian) != 42) return 1;
  const size_t directory = endianValue(tiff + 4, 4, bigEndian);
  if (directory > bytes - 2) return 1;
  const size_t entries = endianValue(tiff + directory, 2, bigEndian);
  constexpr uint32_t kOrientationTag = 0x0112, kShortType = 3;
  for (size_t i = 0; i < entries; ++i) {
    // An entry is 12 bytes: tag at 0, type at 2, count at 4, value at 8. A short value fills the
    // first two bytes of its field.
    const size_t entry = directory + 2 + i * 12;
    if (entry + 12 > bytes) break;
    if (endianValue(tiff + entry, 2, bigEndian) != kOrientationTag) continue;
    if (endianValue(tiff + entry + 2, 2, bigEndian) != kShortType) return 1;
    const uint32_t value = endianValue(tiff + entry + 8, 2, bigEndian);
    return value >= 1 && value <= 8 ? int(value) : 1;
  }
  return 1;
}

}  // namespace corvantix::hosts
