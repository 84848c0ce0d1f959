#include "render/Spikes.h"

#include <algorithm>
#include <cstdlib>

#include "render/Saturate.h"

namespace corvantix {

namespace {

// A ray lights pixels up to this far across it.
constexpr int64_t kWidest = 300;
// ... and up to this far along it, where (32640 - along) >> 7 is still positive.
constexpr int64_t kLongest = 32512;

int64_t floorDiv(int64_t a, int64_t positive) {
  return a >= 0 ? quotient(a, positive) : -quotient(-a + positive - 1, positive);
}
int64_t ceilDiv(int64_t a, int64_t positive) { return -floorDiv(-a, positive); }

// The largest |crossU u + crossV v| that still lies within kWidest whole units across.
int64_t widestProduct(const SpikeAxes& axes) { return ((kWidest + 1) << axes.fractionBits) - 1; }

int64_t rayLight(const RenderTables& tables, int32_t k, int64_t u, int64_t v, int64_t across) {
  const SpikeAxes& axes = tables.spikeAxes;
  const int64_t profile = tables.spikeProfile[kWidest - across];
  const int64_t along = std::llabs(axes.alongU[k] * u - axes.alongV[k] * v) >> axes.fractionBits;
  const int64_t reach = (32640 - along) >> 7;
  return reach > 0 ? (reach * profile) >> 8 : 0;
}

}  // namespace

int64_t spikeSum(const RenderTables& tables, const RenderFrame& frame, int64_t u, int64_t v) {
  const SpikeAxes& axes = tables.spikeAxes;
  int64_t sum = 0;
  for (int32_t k = 0; k < frame.spikes; ++k) {
    const int64_t across = std::llabs(axes.crossU[k] * u + axes.crossV[k] * v) >> axes.fractionBits;
    if (across <= kWidest) sum += rayLight(tables, k, u, v, across);
  }
  return sum;
}

namespace {

// The columns i of a run, u = uFirst - i, where |coefficient × u + offset| <= limit: an empty
// range (first > last) where there are none.
struct ColumnRange {
  int64_t first, last;
};

ColumnRange columnsWithin(int64_t coefficient, int64_t offset, int64_t limit, int64_t uFirst, int32_t count) {
  // The value runs linearly along the run: with both ends within the limit so is every column,
  // with both beyond it on one side none is, and only a run it crosses needs the divisions.
  const int64_t atFirst = coefficient * uFirst + offset, atLast = coefficient * (uFirst - count + 1) + offset;
  if (std::llabs(atFirst) <= limit && std::llabs(atLast) <= limit) return {0, count - 1};
  if ((atFirst > limit && atLast > limit) || (atFirst < -limit && atLast < -limit)) return {0, -1};
  int64_t lowU = uFirst - count + 1, highU = uFirst;
  if (coefficient == 0) {
    if (std::llabs(offset) > limit) return {0, -1};
  } else {
    const int64_t a = coefficient > 0 ? -limit - offset : -limit + offset;
    const int64_t b = coefficient > 0 ? limit - offset : limit + offset;
    lowU = ceilDiv(a, std::llabs(coefficient));
    highU = floorDiv(b, std::llabs(coefficient));
  }
  return {std::max<int64_t>(uFirst - highU, 0), std::min<int64_t>(uFirst - lowU, count - 1)};
}

}  // namespace

void spikeRowSums(const RenderTables& tables, const RenderFrame& frame, int64_t v, int64_t uFirst, int32_t count,
                  UnlitColumns unlit, int64_t* sums) {
  const SpikeAxes& axes = tables.spikeAxes;
  std::fill(sums, sums + count, int64_t{0});
  const int64_t widest = widestProduct(axes);
  const int64_t longest = ((kLongest + 1) << axes.fractionBits) - 1;
  for (int32_t k = 0; k < frame.spikes; ++k) {
    const int64_t cu = axes.crossU[k], offset = axes.crossV[k] * v;
    const ColumnRange across = columnsWithin(cu, offset, widest, uFirst, count);
    if (across.first > across.last) continue;
    const ColumnRange along = columnsWithin(axes.alongU[k], -(axes.alongV[k] * v), longest, uFirst, count);
    const int64_t first = std::max(across.first, along.first), last = std::min(across.last, along.last);
    const auto add = [&](int64_t from, int64_t to) {
      for (int64_t i = from; i <= to; ++i) {
        const int64_t u = uFirst - i;
        sums[i] += rayLight(tables, k, u, v, std::llabs(cu * u + offset) >> axes.fractionBits);
      }
    };
    add(first, std::min<int64_t>(last, unlit.first - 1));
    add(std::max<int64_t>(first, std::max(unlit.first, unlit.end)), last);
  }
}

SpikeWeights spikeColourWeights(const RenderTables& tables, const RenderFrame& frame, int32_t n) {
  // Fringes sit at the same image distance at every zoom. Beyond the last entry the colour stays
  // constant, so the scale is capped where it passes the end for every n >= 1 (the product then
  // fits 64 bits); a negative detail factor stays at entry 0.
  constexpr int64_t kLastPosition = 4 * (kSpikeColourEntries - 1);
  const int64_t scale = std::min<int64_t>(int64_t{frame.previewZoom} * frame.detailFactor, 50 * (kLastPosition + 4));
  const int64_t position = clampTo((scale * n) / 50, 0, kLastPosition);
  const int64_t index = std::min<int64_t>(position >> 2, kSpikeColourEntries - 1);
  const int64_t next = std::min<int64_t>(index + 1, kSpikeColourEntries - 1);
  const int64_t fraction = position & 3;
  SpikeWeights weights;
  for (int c = 0; c < kChannels; ++c) {
    const int16_t* colour = tables.spikeColour[c];
    weights.channel[c] = static_cast<int32_t>(colour[next] * fraction + colour[index] * (3 - fraction));
  }
  return weights;
}

Light spikeColour(const RenderTables& tables, const RenderFrame& frame, int32_t n, int64_t sum) {
  return spikeColour(spikeColourWeights(tables, frame, n), sum);
}

Light spikeLight(const RenderTables& tables, const RenderFrame& frame, const PixelPosition& pixel) {
  return spikeColour(tables, frame, pixel.n, spikeSum(tables, frame, pixel.u, pixel.v));
}

}  // namespace corvantix
