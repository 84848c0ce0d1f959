// The thumbnail section that ends a settings file: kind, width, height, byte count, bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "settings/BigEndian.h"

namespace corvantix {

constexpr int32_t kThumbnailSide = 128;
constexpr int32_t kMaxThumbnailBytes = 49152;

enum ThumbnailKind : int32_t { kNoThumbnail = 0, kJpegThumbnail = 1 };

// Pixels of 4 bytes (red, green, blue, alpha), row after row.
struct ThumbnailPixels {
  int32_t width, height;
  std::vector<uint8_t> rgba;
};

// The neutral picture of a missing thumbnail: gray 255 - row, opaque.
ThumbnailPixels placeholderPixels(int32_t width, int32_t height);

// Kind 1 with the JPEG of the pixels (128 × 128), or the single value 0 when there are no
// pixels or they cannot be encoded.
void writeThumbnailSection(const ThumbnailPixels* pixels, BigEndianWriter& out);

struct ThumbnailSection {
  int32_t width, height;  // as recorded: the header's values clamped to 0 ... 128
  bool loaded;            // pixels holds a picture of width × height
  bool damaged;           // a JPEG cut short, or one that does not decode to its end
  ThumbnailPixels pixels;
};

// Reads the section. A JPEG is decoded only when decodeWanted (the caller has somewhere to
// put it), the byte count is within the limit and the bytes are all there; a JPEG that
// fails part-way leaves the placeholder where it stopped. Other kinds are skipped.
ThumbnailSection readThumbnailSection(BigEndianReader& in, bool decodeWanted);

}  // namespace corvantix
