#include "image/Sampling.h"

#include <algorithm>

#include "image/PixelAccess.h"
#include "image/SaturatingCast.h"

namespace corvantix {

namespace {
constexpr int kWindow = 5;

struct Window {
  int32_t left, top;       // the window's first column and row
  int32_t phaseX, phaseY;  // 0 ... 127
};

// Far outside a level every window pixel is the edge pixel, so positions are pinned
// to a range whose window arithmetic cannot overflow.
constexpr float kFarOutside = 1073741824.0f;

int32_t phaseOf(float position, int32_t base) {
  return std::clamp(saturatingTruncate((position - float(base)) * 128.0f), 0, kResamplePhases - 1);
}

Window windowAt(float x, float y) {
  const float a = std::clamp(x + 0.5f, -16.0f, kFarOutside), b = std::clamp(y + 0.5f, -16.0f, kFarOutside);
  // floor, not truncation: a position left of the level must not give a negative phase.
  const int32_t column = saturatingFloor(a), row = saturatingFloor(b);
  return Window{column - 2, row - 2, phaseOf(a, column), phaseOf(b, row)};
}

// True when all 25 pixels lie inside the level and inside one tile, so rows can be
// read straight from tile storage.
bool windowInOneTile(const ImageBuffer& buffer, int32_t level, const Window& w) {
  return w.left >= 0 && w.top >= 0 && w.left + kWindow - 1 <= buffer.lastColumn[level] &&
         w.top + kWindow - 1 <= buffer.lastRow[level] && (w.left & kTileMask) <= kTileSize - kWindow &&
         (w.top & kTileMask) <= kTileSize - kWindow;
}

// Gathers the window's pixels; both paths give the same pixels.
template <typename Pixel>
void gatherWindow(const ImageBuffer& buffer, int32_t level, const Window& w, Pixel (&pixels)[kWindow][kWindow]) {
  if (windowInOneTile(buffer, level, w)) {
    for (int r = 0; r < kWindow; ++r) {
      const auto* row = reinterpret_cast<const Pixel*>(pixelAddress(buffer, level, w.left, w.top + r));
      for (int c = 0; c < kWindow; ++c) pixels[r][c] = row[c];
    }
    return;
  }
  for (int r = 0; r < kWindow; ++r)
    for (int c = 0; c < kWindow; ++c)
      pixels[r][c] = *reinterpret_cast<const Pixel*>(clampedPixelAddress(buffer, level, w.left + c, w.top + r));
}

// Column left + c takes table 4 - c (the table for offset c - 2 from the base pixel).
RgbaFloat sample8(const ImageBuffer& buffer, int32_t level, const Window& w) {
  uint32_t pixels[kWindow][kWindow];
  gatherWindow(buffer, level, w, pixels);
  const auto& table = buffer.weights.weights2048;
  // |value x weight x weight| summed stays below 255 x 2420^2 < 2^31: no overflow.
  int32_t sum[4] = {};
  for (int r = 0; r < kWindow; ++r) {
    const int32_t vertical = table[4 - r][w.phaseY];
    for (int c = 0; c < kWindow; ++c) {
      const int32_t weight = table[4 - c][w.phaseX] * vertical;
      const uint32_t p = pixels[r][c];
      sum[0] += redOf(p) * weight;
      sum[1] += greenOf(p) * weight;
      sum[2] += blueOf(p) * weight;
      sum[3] += alphaOf(p) * weight;
    }
  }
  constexpr float k = 1.0f / 4194304.0f;  // 2^-22
  return RgbaFloat{float(sum[0]) * k, float(sum[1]) * k, float(sum[2]) * k, float(sum[3]) * k};
}

RgbaFloat sample16(const ImageBuffer& buffer, int32_t level, const Window& w) {
  Rgba16 pixels[kWindow][kWindow];
  gatherWindow(buffer, level, w, pixels);
  const auto& table = buffer.weights.weights32768;
  // 64-bit sums: raw 16-bit values may reach 65535, where 32-bit sums would overflow.
  int64_t sum[4] = {};
  for (int r = 0; r < kWindow; ++r) {
    int64_t row[4] = {};
    for (int c = 0; c < kWindow; ++c) {
      const int64_t weight = table[4 - c][w.phaseX];
      const Rgba16& p = pixels[r][c];
      row[0] += p.red * weight;
      row[1] += p.green * weight;
      row[2] += p.blue * weight;
      row[3] += p.alpha * weight;
    }
    const int64_t vertical = table[4 - r][w.phaseY];
    for (int ch = 0; ch < 4; ++ch) sum[ch] += row[ch] / 32768 * vertical;
  }
  constexpr float k = 1.0f / 32768.0f;
  return RgbaFloat{float(sum[0]) * k, float(sum[1]) * k, float(sum[2]) * k, float(sum[3]) * k};
}

RgbaFloat sampleFloat(const ImageBuffer& buffer, int32_t level, const Window& w) {
  RgbaFloat pixels[kWindow][kWindow];
  gatherWindow(buffer, level, w, pixels);
  const auto& table = buffer.weights.weightsFloat;
  RgbaFloat sum{0.0f, 0.0f, 0.0f, 0.0f};
  for (int r = 0; r < kWindow; ++r) {
    const float vertical = table[4 - r][w.phaseY];
    for (int c = 0; c < kWindow; ++c) {
      const float weight = table[4 - c][w.phaseX] * vertical;
      const RgbaFloat& p = pixels[r][c];
      sum.red += p.red * weight;
      sum.green += p.green * weight;
      sum.blue += p.blue * weight;
      sum.alpha += p.alpha * weight;
    }
  }
  return sum;
}
}  // namespace

RgbaFloat sampleLevel(const ImageBuffer& buffer, int32_t level, float x, float y) {
  const Window w = windowAt(x, y);
  switch (buffer.pixelType) {
    case kPixelRGBA8: return sample8(buffer, level, w);
    case kPixelRGBA16: return sample16(buffer, level, w);
    case kPixelRGBAFloat: return sampleFloat(buffer, level, w);
    default: return RgbaFloat{0.0f, 0.0f, 0.0f, 0.0f};
  }
}

RgbaFloat sampleBetweenLevels(const ImageBuffer& buffer, int32_t level, float fraction, float x, float y) {
  level = std::clamp(level, 0, std::max(buffer.topLevel - 1, 0));
  RgbaFloat s =
      sampleLevel(buffer, level, x * buffer.nominalWidth[level] - 0.5f, y * buffer.nominalHeight[level] - 0.5f);
  if (fraction != 0.0f) {
    const RgbaFloat s1 = sampleLevel(buffer, level + 1, x * buffer.nominalWidth[level + 1] - 0.5f,
                                     y * buffer.nominalHeight[level + 1] - 0.5f);
    s.red += (s1.red - s.red) * fraction;
    s.green += (s1.green - s.green) * fraction;
    s.blue += (s1.blue - s.blue) * fraction;
    s.alpha += (s1.alpha - s.alpha) * fraction;
  }
  const float k = buffer.inverseScale;
  return RgbaFloat{s.red * k, s.green * k, s.blue * k, s.alpha * k};
}

}  // namespace corvantix
