/*
 * Measures, allocates and frees tiled images with their pyramid levels. Creation derives the level
 * sizes, then gives each tile its own heap block, numbering tiles level by level and row by row in
 * one array; the record takes the array over only when all blocks exist. Release frees the blocks
 * and zeroes the geometry, so a second release finds nothing to free. A fresh record needs
 * initImageBuffer first, because release and destroy rely on its pointers and flags.
 */
#include "image/ImageBuffer.h"

#include <cstdlib>
#include <cstring>

#include "platform/HeapMemory.h"

namespace corvantix {

int32_t nextLevelSize(int32_t size) {
  // Adding the remainder instead of rounding up with size + 1 keeps INT32_MAX from overflowing.
  int32_t half = size / 2 + size % 2;
  if (half >= 3 && half % 2 == 1) ++half;
  return half;
}

LevelSizes computeLevelSizes(int32_t width, int32_t height) {
  LevelSizes sizes{};
  sizes.width[0] = width;
  sizes.height[0] = height;
  sizes.topLevel = kMaxTopLevel;
  for (int level = 1; level <= kMaxTopLevel; ++level) {
    sizes.width[level] = nextLevelSize(sizes.width[level - 1]);
    sizes.height[level] = nextLevelSize(sizes.height[level - 1]);
    // A side that reaches 1 stays there while the other shrinks: 4 x 1 gives 2 x 1, then 1 x 1, so
    // topLevel is 2.
    if (sizes.width[level] == 1 && sizes.height[level] == 1) {
      sizes.topLevel = level;
      break;
    }
  }
  return sizes;
}

namespace {
// Rounds up: 512 pixels need one tile, 513 need two.
int32_t tilesAcrossOf(int32_t size) { return (size + kTileMask) >> kTileShift; }

void forgetGeometry(ImageBuffer& buffer) {
  std::memset(buffer.width, 0, sizeof buffer.width);
  std::memset(buffer.height, 0, sizeof buffer.height);
  std::memset(buffer.lastColumn, 0, sizeof buffer.lastColumn);
  std::memset(buffer.lastRow, 0, sizeof buffer.lastRow);
  std::memset(buffer.firstTile, 0, sizeof buffer.firstTile);
  std::memset(buffer.lastTile, 0, sizeof buffer.lastTile);
  std::memset(buffer.tilesPerRow, 0, sizeof buffer.tilesPerRow);
  std::memset(buffer.nominalWidth, 0, sizeof buffer.nominalWidth);
  std::memset(buffer.nominalHeight, 0, sizeof buffer.nominalHeight);
  buffer.topLevel = 0;
  buffer.tileCount = 0;
  buffer.tiles = nullptr;
}

void freeTileStorage(BufferTile* tiles, int32_t count) {
  for (int32_t i = 0; i < count; ++i) std::free(tiles[i].storage);
}
}  // namespace

void initImageBuffer(ImageBuffer& buffer) {
  forgetGeometry(buffer);
  buffer.bytesPerPixel = buffer.channels = buffer.bytesPerChannel = buffer.pixelType = 0;
  buffer.scale = buffer.inverseScale = 0.0f;
  buffer.ownsRecord = 0;
  buildResampleWeights(buffer.weights);
}

bool createImageBuffer(ImageBuffer& buffer, int32_t width, int32_t height, PixelType type) {
  const PixelFormat* format = findPixelFormat(type);
  if (width <= 0 || height <= 0 || !format) return false;
  const LevelSizes sizes = computeLevelSizes(width, height);
  int64_t tileCount = 0;
  for (int level = 0; level <= sizes.topLevel; ++level)
    tileCount += int64_t(tilesAcrossOf(sizes.width[level])) * tilesAcrossOf(sizes.height[level]);
  if (tileCount < 1 || tileCount > INT32_MAX) return false;

  HeapPointer<BufferTile[]> tiles = allocateHeapArray<BufferTile>(size_t(tileCount));
  if (!tiles) return false;
  for (int64_t i = 0; i < tileCount; ++i) tiles[i] = BufferTile{nullptr, -1, -1, -1};

  const int32_t bytesPerPixel = 4 * format->bytesPerChannel;
  int32_t index = 0;
  for (int level = 0; level <= sizes.topLevel; ++level) {
    const int32_t across = tilesAcrossOf(sizes.width[level]);
    const int32_t down = tilesAcrossOf(sizes.height[level]);
    buffer.firstTile[level] = index;
    buffer.tilesPerRow[level] = across;
    for (int32_t row = 0; row < down; ++row) {
      // The bottom row of tiles holds only the rows left over: height 1000 gives 512 and 488.
      // Columns are not trimmed, so the stride is the same in all tiles.
      const int32_t rows = row == down - 1 ? sizes.height[level] - kTileSize * row : kTileSize;
      for (int32_t column = 0; column < across; ++column, ++index) {
        void* storage = std::malloc(size_t(bytesPerPixel) * kTileSize * size_t(rows));
        if (!storage) {
          // Tiles below index are the ones already allocated; the array itself goes with its
          // HeapPointer.
          freeTileStorage(tiles.get(), index);
          forgetGeometry(buffer);
          return false;
        }
        tiles[index] = BufferTile{storage, kTileSize * row, kTileSize * column, rows};
      }
    }
    buffer.lastTile[level] = index - 1;
  }

  // Nothing can fail from here on. The old pointer is overwritten, not freed, so a record that
  // holds tiles must be released before it is created again.
  buffer.tiles = tiles.release();
  buffer.tileCount = int32_t(tileCount);
  buffer.topLevel = sizes.topLevel;
  buffer.pixelType = type;
  buffer.channels = 4;
  buffer.bytesPerChannel = format->bytesPerChannel;
  buffer.bytesPerPixel = bytesPerPixel;
  buffer.scale = format->fullScale;
  buffer.inverseScale = 1.0f / format->fullScale;
  for (int level = 0; level < kMaxLevels; ++level) {
    const bool exists = level <= sizes.topLevel;
    buffer.width[level] = exists ? sizes.width[level] : 0;
    buffer.height[level] = exists ? sizes.height[level] : 0;
    // Missing levels have size 0 and so a last index of -1.
    buffer.lastColumn[level] = buffer.width[level] - 1;
    buffer.lastRow[level] = buffer.height[level] - 1;
    // Width 5 has the nominal width 2.5 on level 1, although 3 pixels are stored there.
    buffer.nominalWidth[level] = exists ? float(width) / float(1 << level) : 0.0f;
    buffer.nominalHeight[level] = exists ? float(height) / float(1 << level) : 0.0f;
  }
  buffer.ownsRecord = 0;
  return true;
}

ImageBuffer* newImageBuffer(int32_t width, int32_t height, PixelType type) {
  HeapPointer<ImageBuffer> buffer(static_cast<ImageBuffer*>(std::malloc(sizeof(ImageBuffer))));
  if (!buffer) return nullptr;
  initImageBuffer(*buffer);
  if (!createImageBuffer(*buffer, width, height, type)) return nullptr;
  // Set only now, because createImageBuffer clears it; destroyImageBuffer frees the record itself
  // by this flag.
  buffer->ownsRecord = 1;
  return buffer.release();
}

void releaseImageBuffer(ImageBuffer& buffer) {
  freeTileStorage(buffer.tiles, buffer.tileCount);
  std::free(buffer.tiles);
  // Leaves ownsRecord alone, which destroyImageBuffer still reads after this call.
  forgetGeometry(buffer);
}

void destroyImageBuffer(ImageBuffer*& buffer) {
  if (!buffer) return;
  releaseImageBuffer(*buffer);
  if (buffer->ownsRecord) std::free(buffer);
  buffer = nullptr;
}

// A level that does not exist yields an empty rectangle, so loops over it do nothing.
Rect levelRect(const ImageBuffer& buffer, int32_t level) {
  if (level < 0 || level > buffer.topLevel) return Rect{0, 0, 0, 0};
  return Rect{0, 0, buffer.height[level], buffer.width[level]};
}

Rect tileRect(const ImageBuffer& buffer, int32_t tileIndex) {
  const BufferTile& tile = buffer.tiles[tileIndex];
  // The right edge is that of the 512-pixel storage and may lie past the image; the bottom edge is
  // exact.
  return Rect{tile.top, tile.left, tile.top + tile.rows, tile.left + kTileSize};
}

bool sameSize(const ImageBuffer& a, const ImageBuffer& b) {
  return a.width[0] == b.width[0] && a.height[0] == b.height[0];
}

}  // namespace corvantix
