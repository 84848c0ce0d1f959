// A tiled RGBA image with a pyramid of halved levels (level 0 is the full size).
// Plain record: it may live inside host memory (the run state) or on the heap.
#pragma once

#include <cstdint>

#include "image/PixelTypes.h"
#include "image/Rect.h"
#include "image/ResampleWeights.h"

namespace corvantix {

constexpr int kMaxLevels = 20;
constexpr int kMaxTopLevel = kMaxLevels - 1;
constexpr int kTileShift = 9;
constexpr int32_t kTileSize = 1 << kTileShift;  // tiles are 512 pixels wide in memory, always
constexpr int32_t kTileMask = kTileSize - 1;

struct BufferTile {
  void* storage;  // bytesPerPixel x 512 x rows, not cleared
  int32_t top, left, rows;
};

struct ImageBuffer {
  int32_t width[kMaxLevels], height[kMaxLevels];
  int32_t lastColumn[kMaxLevels], lastRow[kMaxLevels];
  int32_t topLevel;  // levels 0 ... topLevel exist
  int32_t bytesPerPixel, channels, bytesPerChannel, pixelType;
  int32_t tileCount;
  BufferTile* tiles;
  int32_t firstTile[kMaxLevels], lastTile[kMaxLevels], tilesPerRow[kMaxLevels];
  // Level-0 size / 2^level without rounding: where normalised coordinates land on a level.
  float nominalWidth[kMaxLevels], nominalHeight[kMaxLevels];
  float scale, inverseScale;  // the pixel type's full-scale value and its reciprocal
  uint8_t ownsRecord;
  ResampleWeights weights;
};

struct LevelSizes {
  int32_t width[kMaxLevels], height[kMaxLevels];
  int32_t topLevel;
};

// Halve and round up; an odd result of 3 or more grows by one (5 -> 3 -> 4, 250 -> 125 -> 126).
int32_t nextLevelSize(int32_t size);
// topLevel is the first level found to be 1 x 1 (so a 1 x 1 image has two levels), at most 19.
LevelSizes computeLevelSizes(int32_t width, int32_t height);

void initImageBuffer(ImageBuffer& buffer);
// Pixels are undefined until written. On failure nothing stays allocated.
bool createImageBuffer(ImageBuffer& buffer, int32_t width, int32_t height, PixelType type);
ImageBuffer* newImageBuffer(int32_t width, int32_t height, PixelType type);
// Frees the pixels and forgets the geometry; the record may be created again.
void releaseImageBuffer(ImageBuffer& buffer);
void destroyImageBuffer(ImageBuffer*& buffer);

inline bool hasTiles(const ImageBuffer& buffer) { return buffer.tileCount > 0; }

Rect levelRect(const ImageBuffer& buffer, int32_t level);
Rect tileRect(const ImageBuffer& buffer, int32_t tileIndex);
bool sameSize(const ImageBuffer& a, const ImageBuffer& b);

}  // namespace corvantix
