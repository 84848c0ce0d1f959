/*
 * Encodes a thumbnail as the JPEG section of a settings file and decodes such a section back into
 * pixels. Writing falls back to the single "no thumbnail" value whenever no JPEG results. Reading
 * checks the header and byte count before it decodes over a placeholder, and reports a picture and
 * damage separately.
 */
#include "settings/ThumbnailSection.h"

#include <algorithm>
#include <memory>
#include <new>

#include "settings/JpegCodec.h"

namespace corvantix {

namespace {

constexpr int32_t kThumbnailQuality = 80;
// Always holds a JPEG of the picture, whatever its content.
constexpr std::size_t kEncodeCapacity = std::size_t(kThumbnailSide) * kThumbnailSide * 6;

// Drops alpha, which the JPEG does not carry. The rgba vector must hold four bytes for each pixel.
std::vector<uint8_t> rgbOf(const ThumbnailPixels& pixels) {
  std::vector<uint8_t> rgb(std::size_t(pixels.width) * std::size_t(pixels.height) * 3);
  for (std::size_t i = 0, o = 0; o < rgb.size(); i += 4, o += 3) {
    rgb[o] = pixels.rgba[i];
    rgb[o + 1] = pixels.rgba[i + 1];
    rgb[o + 2] = pixels.rgba[i + 2];
  }
  return rgb;
}

}  // namespace

ThumbnailPixels placeholderPixels(int32_t width, int32_t height) {
  ThumbnailPixels pixels{width, height, std::vector<uint8_t>(std::size_t(width) * std::size_t(height) * 4)};
  uint8_t* p = pixels.rgba.data();
  for (int32_t y = 0; y < height; ++y) {
    // Row 0 is 255 and row 127 is 128; from row 255 down the gray stays 0 instead of wrapping.
    const auto gray = uint8_t(std::max(0, 255 - y));
    for (int32_t x = 0; x < width; ++x, p += 4) {
      p[0] = p[1] = p[2] = gray;
      p[3] = 255;
    }
  }
  return pixels;
}

void writeThumbnailSection(const ThumbnailPixels* pixels, BigEndianWriter& out) {
  // Stays 0 for missing pixels, another size, failed allocation or failed encoding, so one test
  // below covers them all.
  std::size_t size = 0;
  std::unique_ptr<uint8_t[]> jpeg;
  if (pixels && pixels->width == kThumbnailSide && pixels->height == kThumbnailSide) {
    jpeg.reset(new (std::nothrow) uint8_t[kEncodeCapacity]);
    if (jpeg)
      size = compressJpeg(rgbOf(*pixels).data(), kThumbnailSide, kThumbnailSide, kThumbnailQuality, {}, jpeg.get(),
                          kEncodeCapacity);
  }
  if (size == 0) {
    putInt32(out, kNoThumbnail);
    return;
  }
  // The header can only follow the encoding, because it records the byte count.
  putInt32(out, kJpegThumbnail);
  putInt32(out, kThumbnailSide);
  putInt32(out, kThumbnailSide);
  putInt32(out, int32_t(size));
  putBytes(out, jpeg.get(), size);
}

ThumbnailSection readThumbnailSection(BigEndianReader& in, bool decodeWanted) {
  ThumbnailSection section{0, 0, false, false, {}};
  int32_t kind, width, height, byteCount;
  // A file that ends before the kind counts as having no thumbnail, not as damaged.
  if (!readInt32(in, kind) || kind == kNoThumbnail) return section;
  if (!readInt32(in, width) || !readInt32(in, height)) return section;
  // A recorded width of 200 becomes 128, which also bounds the memory allocated for the picture.
  section.width = std::clamp(width, 0, kThumbnailSide);
  section.height = std::clamp(height, 0, kThumbnailSide);
  const uint8_t* bytes;
  // Unknown kinds and oversized or cut-short streams are passed over; nothing follows them.
  if (!readInt32(in, byteCount) || byteCount < 0 || !takeBytes(in, std::size_t(byteCount), bytes)) {
    section.damaged = kind == kJpegThumbnail;
    return section;
  }
  if (kind > kJpegThumbnail || byteCount > kMaxThumbnailBytes || !decodeWanted) return section;
  if (section.width == 0 || section.height == 0) return section;

  // Tile memory is not cleared, so the picture starts as the placeholder: a stream that
  // fails part-way then shows the gradient where it stopped, never stale memory.
  section.pixels = placeholderPixels(section.width, section.height);
  section.damaged = !decompressJpeg(bytes, std::size_t(byteCount),
                                    Rgba8Pixels{section.pixels.rgba.data(), section.width, section.height})
                         .complete;
  // Set even when decoding stopped early, so a caller can have loaded and damaged both true and
  // still show the partial picture.
  section.loaded = true;
  return section;
}

}  // namespace corvantix
