/*
 * Computes a block of one pyramid level, each pixel a weighted average of the 6 x 6 source pixels
 * around it. reduceLevelBlock validates the level, clips the block and picks integer or float
 * arithmetic; reduceBlock then goes through the block in column chunks, unpacking six source rows
 * per output row, weighing them and storing the result one level up. The source level must be
 * complete beforehand. Working rows live on the stack, so blocks that do not overlap share no
 * written data.
 */
#include "image/ReduceLevel.h"

#include <algorithm>
#include <type_traits>

#include "image/PixelAccess.h"

namespace corvantix {

namespace {
constexpr int kTaps = 6;
// Rows 2i-2 ... 2i+3 by columns 2j-2 ... 2j+3; the weights total 1640.
constexpr int32_t kReduceKernel[kTaps][kTaps] = {
    {0, 1, 4, 4, 1, 0},       {1, 16, 64, 64, 16, 1}, {4, 64, 256, 256, 64, 4},
    {4, 64, 256, 256, 64, 4}, {1, 16, 64, 64, 16, 1}, {0, 1, 4, 4, 1, 0},
};
// Integer types divide by 1630, not 1640: a uniform area comes out slightly brighter
// before the full-scale limit.
constexpr float kIntegerDivisor = 1.0f / 1630.0f;
// The true kernel total, so a uniform float area keeps its value.
constexpr float kFloatDivisor = 1.0f / 1640.0f;

constexpr int32_t kChunk = 128;                  // output columns per pass
// Two source columns per output column, plus two of margin on each side: the last of 128 outputs
// uses line entries 254 to 259, hence 260.
constexpr int32_t kLineLength = 2 * kChunk + 4;  // source columns one pass reads

// One unpacked source row. Six of them with 4-byte channels take 24,960 bytes of stack, which
// grows with kChunk.
template <typename Channel>
struct Line {
  Channel channel[kLineLength][4];
};

// One source row, columns x0 ... x0 + count - 1, read with clamping and unpacked.
template <typename Channel>
void fetchRow(const ImageBuffer& buffer, int32_t level, int32_t y, int32_t x0, int32_t count, Line<Channel>& line) {
  for (int32_t n = 0; n < count; ++n) {
    // Clamping matters here: at the level's left edge x0 is -2, and the edge pixel is repeated for
    // the missing columns.
    const uint8_t* p = clampedPixelAddress(buffer, level, x0 + n, y);
    Channel* out = line.channel[n];
    // The float case is chosen at compile time; both integer formats use int32_t and are told
    // apart by the buffer's pixel type.
    if constexpr (std::is_same_v<Channel, float>) {
      const auto* value = reinterpret_cast<const RgbaFloat*>(p);
      out[0] = value->red, out[1] = value->green, out[2] = value->blue, out[3] = value->alpha;
    } else if (buffer.pixelType == kPixelRGBA8) {
      const uint32_t word = *reinterpret_cast<const uint32_t*>(p);
      out[0] = redOf(word), out[1] = greenOf(word), out[2] = blueOf(word), out[3] = alphaOf(word);
    } else {
      const auto* value = reinterpret_cast<const Rgba16*>(p);
      out[0] = value->red, out[1] = value->green, out[2] = value->blue, out[3] = value->alpha;
    }
  }
}

// Adds to sum, which must start at zero; first is the line entry of the leftmost tap. Integer sums
// fit in 32 bits: 32768 * 1640 is 53,739,520.
template <typename Channel>
void weighColumn(const Line<Channel> (&lines)[kTaps], int32_t first, Channel (&sum)[4]) {
  for (int r = 0; r < kTaps; ++r)
    for (int c = 0; c < kTaps; ++c) {
      const int32_t weight = kReduceKernel[r][c];
      // Skips the four corners, which also keeps an infinite float there from becoming NaN when
      // multiplied by zero.
      if (weight == 0) continue;
      const Channel* p = lines[r].channel[first + c];
      for (int ch = 0; ch < 4; ++ch) sum[ch] += p[ch] * Channel(weight);
    }
}

void storeInteger(ImageBuffer& buffer, int32_t level, int32_t x, int32_t y, const int32_t (&sum)[4]) {
  int32_t value[4];
  // A uniform 8-bit 200 gives 328000 / 1630 = 201.2 and stores 201. A uniform 255 gives 256.6,
  // which the limit holds at 255; without it the packed byte would wrap to 0.
  for (int ch = 0; ch < 4; ++ch) value[ch] = int32_t(std::min(float(sum[ch]) * kIntegerDivisor, buffer.scale));
  if (buffer.pixelType == kPixelRGBA8)
    writeRaw8Unchecked(buffer, level, x, y, value[0], value[1], value[2], value[3]);
  else
    writeRaw16Unchecked(buffer, level, x, y, value[0], value[1], value[2], value[3]);
}

void storeFloat(ImageBuffer& buffer, int32_t level, int32_t x, int32_t y, const float (&sum)[4]) {
  auto limit = [](float v) { return std::clamp(v * kFloatDivisor, 0.0f, 65535.0f); };
  writeRawFloatUnchecked(buffer, level, x, y, RgbaFloat{limit(sum[0]), limit(sum[1]), limit(sum[2]), limit(sum[3])});
}

template <typename Channel>
void reduceBlock(ImageBuffer& buffer, int32_t level, const Rect& block) {
  Line<Channel> lines[kTaps];
  // Chunks keep the fetched rows within kLineLength however wide the block is.
  for (int32_t chunkLeft = block.left; chunkLeft < block.right; chunkLeft += kChunk) {
    const int32_t chunkRight = std::min(chunkLeft + kChunk, block.right);
    // Output column 10 reads source columns 18 to 23, centred on the pair 20 and 21 that it
    // replaces.
    const int32_t x0 = 2 * chunkLeft - 2;
    const int32_t count = 2 * (chunkRight - chunkLeft) + 4;
    for (int32_t i = block.top; i < block.bottom; ++i) {
      for (int r = 0; r < kTaps; ++r) fetchRow(buffer, level, 2 * i - 2 + r, x0, count, lines[r]);
      for (int32_t j = chunkLeft; j < chunkRight; ++j) {
        Channel sum[4] = {};
        // The lines begin at the first output's leftmost tap, so each further output column starts
        // two entries later.
        weighColumn(lines, 2 * (j - chunkLeft), sum);
        if constexpr (std::is_same_v<Channel, float>)
          storeFloat(buffer, level + 1, j, i, sum);
        else
          storeInteger(buffer, level + 1, j, i, sum);
      }
    }
  }
}
}  // namespace

void reduceLevelBlock(ImageBuffer& buffer, int32_t sourceLevel, Rect block) {
  if (!hasTiles(buffer) || sourceLevel < 0 || sourceLevel + 1 > buffer.topLevel) return;
  const int32_t target = sourceLevel + 1;
  // The stores are unchecked, so this clipping is what keeps them inside the target level.
  block.top = std::max(block.top, 0);
  block.left = std::max(block.left, 0);
  block.bottom = std::min(block.bottom, buffer.height[target]);
  block.right = std::min(block.right, buffer.width[target]);
  // A block wholly outside the level is inverted by the clipping and ends here.
  if (block.right <= block.left || block.bottom <= block.top) return;
  switch (buffer.pixelType) {
    case kPixelRGBA8:
    case kPixelRGBA16: reduceBlock<int32_t>(buffer, sourceLevel, block); break;
    case kPixelRGBAFloat: reduceBlock<float>(buffer, sourceLevel, block); break;
    default: break;
  }
}

}  // namespace corvantix
