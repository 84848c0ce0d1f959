// Per-pixel reads and writes of one level. Reads clamp the position into the level
// (outside pixels repeat the nearest edge pixel); guarded writes drop positions
// outside it; unchecked writes are for loops that stay inside the level.
#pragma once

#include <algorithm>
#include <cstdint>

#include "image/ImageBuffer.h"

namespace corvantix {

// Finds the tile from the high bits of x and y, counting tiles row by row from the level's first
// one, then the pixel from the low bits. If tiles were 64 pixels wide, x = 70 would be column 6 of
// tile column 1. Nothing is checked here: a position outside the level would select a wrong tile
// or index past the table.
inline uint8_t* pixelAddress(const ImageBuffer& buffer, int32_t level, int32_t x, int32_t y) {
  const BufferTile& tile =
      buffer.tiles[buffer.firstTile[level] + (y >> kTileShift) * buffer.tilesPerRow[level] + (x >> kTileShift)];
  // The row stride is the full tile width, also in a tile that the level's right edge cuts
  // through.
  const int32_t offset = ((y & kTileMask) << kTileShift) + (x & kTileMask);
  return static_cast<uint8_t*>(tile.storage) + size_t(offset) * size_t(buffer.bytesPerPixel);
}

// lastColumn and lastRow are the last valid indices, not counts. They must not be negative,
// because std::clamp needs its bounds in order.
inline const uint8_t* clampedPixelAddress(const ImageBuffer& buffer, int32_t level, int32_t x, int32_t y) {
  return pixelAddress(buffer, level, std::clamp(x, 0, buffer.lastColumn[level]),
                      std::clamp(y, 0, buffer.lastRow[level]));
}

inline bool insideLevel(const ImageBuffer& buffer, int32_t level, int32_t x, int32_t y) {
  return x >= 0 && x <= buffer.lastColumn[level] && y >= 0 && y <= buffer.lastRow[level];
}

// Each channel keeps its low 8 bits, so an out-of-range value wraps instead of spilling into its
// neighbour: 256 becomes 0 and -1 becomes 255. Callers limit the values first.
inline uint32_t packRgba8(int32_t red, int32_t green, int32_t blue, int32_t alpha) {
  return (uint32_t(red & 0xff) << 24) | (uint32_t(green & 0xff) << 16) | (uint32_t(blue & 0xff) << 8) |
         uint32_t(alpha & 0xff);
}
// Needs no mask, since shifting the unsigned word by 24 leaves just the top 8 bits.
inline int32_t redOf(uint32_t word) { return int32_t(word >> 24); }
inline int32_t greenOf(uint32_t word) { return int32_t((word >> 16) & 0xff); }
inline int32_t blueOf(uint32_t word) { return int32_t((word >> 8) & 0xff); }
inline int32_t alphaOf(uint32_t word) { return int32_t(word & 0xff); }

// ---- PixelRGBA8 ----
inline uint32_t readRaw8(const ImageBuffer& buffer, int32_t level, int32_t x, int32_t y) {
  // The pixel is loaded as one whole word, matching the store in writeRaw8Unchecked; take it apart
  // with redOf and its companions, because the order of the bytes in memory depends on the
  // platform.
  return *reinterpret_cast<const uint32_t*>(clampedPixelAddress(buffer, level, x, y));
}
inline void writeRaw8Unchecked(ImageBuffer& buffer, int32_t level, int32_t x, int32_t y, int32_t red, int32_t green,
                               int32_t blue, int32_t alpha) {
  *reinterpret_cast<uint32_t*>(pixelAddress(buffer, level, x, y)) = packRgba8(red, green, blue, alpha);
}
inline void writeRaw8(ImageBuffer& buffer, int32_t level, int32_t x, int32_t y, int32_t red, int32_t green,
                      int32_t blue, int32_t alpha) {
  if (insideLevel(buffer, level, x, y)) writeRaw8Unchecked(buffer, level, x, y, red, green, blue, alpha);
}

// ---- PixelRGBA16 ----
inline Rgba16 readRaw16(const ImageBuffer& buffer, int32_t level, int32_t x, int32_t y) {
  return *reinterpret_cast<const Rgba16*>(clampedPixelAddress(buffer, level, x, y));
}
// The conversion to uint16_t keeps the low 16 bits: opaque 32768 fits, and so does anything up to
// 65535, but 65536 would be stored as 0.
inline void writeRaw16Unchecked(ImageBuffer& buffer, int32_t level, int32_t x, int32_t y, int32_t red, int32_t green,
                                int32_t blue, int32_t alpha) {
  *reinterpret_cast<Rgba16*>(pixelAddress(buffer, level, x, y)) =
      Rgba16{uint16_t(red), uint16_t(green), uint16_t(blue), uint16_t(alpha)};
}
inline void writeRaw16(ImageBuffer& buffer, int32_t level, int32_t x, int32_t y, int32_t red, int32_t green,
                       int32_t blue, int32_t alpha) {
  if (insideLevel(buffer, level, x, y)) writeRaw16Unchecked(buffer, level, x, y, red, green, blue, alpha);
}

// ---- PixelRGBAFloat ----
inline RgbaFloat readRawFloat(const ImageBuffer& buffer, int32_t level, int32_t x, int32_t y) {
  return *reinterpret_cast<const RgbaFloat*>(clampedPixelAddress(buffer, level, x, y));
}
// Stores the floats as they are, with no scaling or limit, so colour above 1.0 survives.
inline void writeRawFloatUnchecked(ImageBuffer& buffer, int32_t level, int32_t x, int32_t y, RgbaFloat value) {
  *reinterpret_cast<RgbaFloat*>(pixelAddress(buffer, level, x, y)) = value;
}
inline void writeRawFloat(ImageBuffer& buffer, int32_t level, int32_t x, int32_t y, RgbaFloat value) {
  if (insideLevel(buffer, level, x, y)) writeRawFloatUnchecked(buffer, level, x, y, value);
}

// Channels on the 0 ... 1 scale of the pixel type (float pixels as stored).
RgbaFloat readNormalized(const ImageBuffer& buffer, int32_t level, int32_t x, int32_t y);
// Integer types scale and truncate without clamping (an 8-bit 1.004 stores 0): callers clamp.
void writeNormalized(ImageBuffer& buffer, int32_t level, int32_t x, int32_t y, RgbaFloat value);

}  // namespace corvantix
