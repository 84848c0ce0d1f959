/*
 * Serves rectangles of a document or its mask, at full size or reduced by averaging blocks of rate
 * by rate pixels. Requests are in reduced coordinates, and the output is packed without gaps,
 * planes interleaved. sampleDocument copies rows when nothing needs averaging or padding.
 * Otherwise samplePlanes takes the row-summing path for reduced requests inside the document, and
 * the general block path, which can also pad, for the rest.
 */
#include "hosts/engine/DocumentSampling.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace corvantix::hosts {

namespace {

// A sample type's sum, mean and padding value, on the document's own scale.
template <class Sample>
struct SampleRules {
  using Sum = uint64_t;
  using ColumnSum = uint32_t;  // a rate is below 2^15, a sample below 2^16
  // Callers pass whole blocks, so count >= 1; the analyser cannot follow that through the spans.
  static Sample mean(Sum sum, uint64_t count) {
    // Adding half the count rounds to nearest: a sum of 10 over 4 samples gives 12 / 4 = 3.
    return Sample((sum + count / 2) / count);  // NOLINT(clang-analyzer-core.UndefinedBinaryOperatorResult)
  }
  // Scales an 8-bit padding value to the document's range; 127.5 is half the divisor and rounds to
  // nearest. 128 at a full value of 32768 gives 16448.
  static Sample padding(int16_t value, double full) { return Sample((value * full + 127.5) / 255.0); }
};
template <>
struct SampleRules<float> {
  using Sum = double;
  using ColumnSum = double;
  static float mean(Sum sum, uint64_t count) { return float(sum / double(count)); }
  static float padding(int16_t value, double) { return float(value / 255.0); }
};

bool insideReducedSize(const SampleRequest& request, int32_t width, int32_t height) {
  const PiRect32& rect = request.rect;
  // The right and bottom edges are exclusive, so they may equal the reduced size.
  return rect.top >= 0 && rect.left >= 0 && rect.bottom <= reducedSize(height, request.rate) &&
         rect.right <= reducedSize(width, request.rate);
}

// The block of document positions behind one served position, clipped to the document.
struct Span {
  int64_t first, last;  // inclusive
};

Span sourceSpan(int64_t served, int32_t rate, int32_t size, int16_t padding) {
  const int64_t reduced = reducedSize(size, rate);
  // Replicating edges moves an outside position to the nearest served one, so it yields that edge
  // block's mean.
  if (padding == kPiPaddingEdgeReplicate) served = std::clamp<int64_t>(served, 0, reduced - 1);
  // A last position before the first marks an empty block, which sampleInto fills with padding.
  if (served < 0 || served >= reduced) return {0, -1};
  // The last block may be narrower than the rate: size 10 at rate 4 gives 0 to 3, 4 to 7 and 8 to
  // 9.
  return {served * rate, std::min<int64_t>(served * rate + rate, size) - 1};
}

// Fills `to` with the request's samples: block means of the document's planes, interleaved.
template <class Sample>
void sampleInto(const uint8_t* pixels, int32_t width, int32_t height, int planes, int lastPlane, double full,
                const SampleRequest& request, uint8_t* to) {
  using Rules = SampleRules<Sample>;
  const PiRect32& rect = request.rect;
  // A negative padding is a mode, not a sample value, so samples without a source become 0.
  const Sample pad = request.padding >= 0 ? Rules::padding(request.padding, full) : Sample(0);
  const size_t rowBytes = size_t(width) * size_t(planes) * sizeof(Sample);
  for (int64_t y = rect.top; y < rect.bottom; ++y) {
    const Span rows = sourceSpan(y, request.rate, height, request.padding);
    for (int64_t x = rect.left; x < rect.right; ++x) {
      const Span columns = sourceSpan(x, request.rate, width, request.padding);
      for (int plane = request.loPlane; plane <= request.hiPlane; ++plane, to += sizeof(Sample)) {
        Sample value = pad;
        // Planes above the document's last one are padded too, even where the position lies
        // inside.
        if (rows.last >= rows.first && columns.last >= columns.first && plane <= lastPlane) {
          typename Rules::Sum sum = 0;
          for (int64_t sy = rows.first; sy <= rows.last; ++sy) {
            const uint8_t* row = pixels + size_t(sy) * rowBytes;
            for (int64_t sx = columns.first; sx <= columns.last; ++sx) {
              Sample sample;
              std::memcpy(&sample, row + (size_t(sx) * size_t(planes) + size_t(plane)) * sizeof(Sample), sizeof sample);
              sum += sample;
            }
          }
          // The divisor is the clipped block's real size, so partial blocks at the right and
          // bottom are not darkened.
          value = Rules::mean(sum, uint64_t(rows.last - rows.first + 1) * uint64_t(columns.last - columns.first + 1));
        }
        std::memcpy(to, &value, sizeof value);
      }
    }
  }
}

// Inside the document a served row's blocks are sums of whole document rows: those rows are
// added up sample by sample first, a plain loop over contiguous memory, and each served sample
// then adds its `rate` columns of those sums. A third faster than summing block by block.
template <class Sample>
void reduceRowsInto(const uint8_t* pixels, int32_t width, int32_t height, int planes, const SampleRequest& request,
                    uint8_t* to) {
  using Rules = SampleRules<Sample>;
  using ColumnSum = typename Rules::ColumnSum;
  // This path neither pads nor clips on the left and top, so samplePlanes must have checked that
  // the rectangle and planes lie inside.
  const PiRect32& rect = request.rect;
  const int32_t rate = request.rate;
  const int64_t firstColumn = int64_t(rect.left) * rate;
  // Clipped on the right, where the last block may be partial. With width 10, rate 4 and served
  // columns 1 to 2, summing starts at column 4 and covers 6 columns.
  const int64_t columns = std::min<int64_t>(int64_t(rect.right) * rate, width) - firstColumn;
  const size_t rowBytes = size_t(width) * size_t(planes) * sizeof(Sample);
  // One sum per column and plane, including planes not asked for, which keeps the adding loop
  // contiguous.
  std::vector<ColumnSum> sums(size_t(columns) * size_t(planes));
  for (int64_t y = rect.top; y < rect.bottom; ++y) {
    const int64_t firstRow = y * rate, endRow = std::min<int64_t>(firstRow + rate, height);
    // The sums are reused for each served row and must start again from zero.
    std::fill(sums.begin(), sums.end(), ColumnSum{0});
    for (int64_t sy = firstRow; sy < endRow; ++sy) {
      const uint8_t* row = pixels + size_t(sy) * rowBytes + size_t(firstColumn) * size_t(planes) * sizeof(Sample);
      for (size_t i = 0; i < sums.size(); ++i) {
        Sample sample;
        std::memcpy(&sample, row + i * sizeof(Sample), sizeof sample);
        sums[i] += sample;
      }
    }
    for (int64_t x = rect.left; x < rect.right; ++x) {
      // Positions are relative to firstColumn, where the sums begin. In the example above, served
      // column 2 covers sums 4 and 5, so four full rows give a count of 8.
      const int64_t first = x * rate - firstColumn, end = std::min<int64_t>(first + rate, columns);
      const uint64_t count = uint64_t(endRow - firstRow) * uint64_t(end - first);
      for (int plane = request.loPlane; plane <= request.hiPlane; ++plane, to += sizeof(Sample)) {
        typename Rules::Sum sum = 0;
        for (int64_t column = first; column < end; ++column)
          sum += sums[size_t(column) * size_t(planes) + size_t(plane)];
        const Sample value = Rules::mean(sum, count);
        std::memcpy(to, &value, sizeof value);
      }
    }
  }
}

template <class Sample>
void samplePlanes(const uint8_t* pixels, int32_t width, int32_t height, int planes, double full,
                  const SampleRequest& request, uint8_t* to) {
  // At rate 1 there is nothing to sum, and outside positions or extra planes need padding; both go
  // to the general path.
  if (request.rate > 1 && insideReducedSize(request, width, height) && request.hiPlane < planes)
    return reduceRowsInto<Sample>(pixels, width, height, planes, request, to);
  sampleInto<Sample>(pixels, width, height, planes, planes - 1, full, request, to);
}

// At rate 1 inside the document a served sample is the document's own: rows are copied.
void copyDocumentRows(const EngineDocument& document, const SampleRequest& request, uint8_t* to) {
  const size_t sampleBytes = size_t(documentSampleBytes(document));
  const size_t pixelBytes = size_t(documentPlanes(document)) * sampleBytes;
  const size_t servedBytes = size_t(request.hiPlane - request.loPlane + 1) * sampleBytes;
  const size_t columns = size_t(request.rect.right - request.rect.left);
  for (int64_t y = request.rect.top; y < request.rect.bottom; ++y) {
    const uint8_t* from = document.pixels.data() + size_t(y) * size_t(documentRowBytes(document)) +
                          size_t(request.rect.left) * pixelBytes + size_t(request.loPlane) * sampleBytes;
    // When all planes are wanted the served row is contiguous in the document, so one copy does.
    // Otherwise each pixel's wanted planes are copied and the rest stepped over.
    if (servedBytes == pixelBytes) {
      std::memcpy(to, from, columns * pixelBytes);
      to += columns * pixelBytes;
      continue;
    }
    for (size_t x = 0; x < columns; ++x, from += pixelBytes, to += servedBytes) std::memcpy(to, from, servedBytes);
  }
}

}  // namespace

// Rounds up so that a partial last block still gets a position: 10 at rate 4 gives 3. The sum is
// 64-bit because size + rate could overflow.
int32_t reducedSize(int32_t size, int32_t rate) { return int32_t((int64_t(size) + rate - 1) / rate); }

bool insideReduced(const EngineDocument& document, const SampleRequest& request) {
  return insideReducedSize(request, document.width, document.height);
}

void sampleDocument(const EngineDocument& document, const SampleRequest& request, uint8_t* to) {
  const int planes = documentPlanes(document);
  // Both plane limits are tested because the row copy reads those planes without a further check.
  if (request.rate == 1 && request.loPlane >= 0 && request.hiPlane < planes && insideReduced(document, request))
    return copyDocumentRows(document, request, to);
  const uint8_t* pixels = document.pixels.data();
  switch (document.depth) {
    // The number is the full value for scaling padding; the samples themselves are averaged
    // unscaled. 16-bit documents use 32768, and the float rules ignore it.
    case 16: return samplePlanes<uint16_t>(pixels, document.width, document.height, planes, 32768, request, to);
    case 32: return samplePlanes<float>(pixels, document.width, document.height, planes, 1.0, request, to);
    default: return samplePlanes<uint8_t>(pixels, document.width, document.height, planes, 255, request, to);
  }
}

void sampleMask(const EngineDocument& document, const SampleRequest& request, uint8_t* to) {
  SampleRequest single = request;
  // The mask has a single plane, so the planes asked of the document do not apply. The mask must
  // not be empty here.
  single.loPlane = single.hiPlane = 0;
  samplePlanes<uint8_t>(document.mask.data(), document.width, document.height, 1, 255, single, to);
}

EngineDocument reducedDocument(const EngineDocument& document, int32_t rate) {
  EngineDocument reduced;
  reduced.imageMode = document.imageMode;
  reduced.depth = document.depth;
  reduced.colourPlanes = document.colourPlanes;
  reduced.transparency = document.transparency;
  reduced.width = reducedSize(document.width, rate);
  reduced.height = reducedSize(document.height, rate);
  // The rectangle is given as top, left, bottom, right. It covers exactly the reduced size, so no
  // position needs padding.
  SampleRequest whole{
      {0, 0, reduced.height, reduced.width}, 0, int16_t(documentPlanes(document) - 1), rate, kPiPaddingEdgeReplicate};
  // The row size comes from the fields set above, so they must be complete before this allocation.
  reduced.pixels.assign(size_t(documentRowBytes(reduced)) * size_t(reduced.height), 0);
  sampleDocument(document, whole, reduced.pixels.data());
  // A document without a mask gives a reduced one without a mask, not one that is all zero.
  if (!document.mask.empty()) {
    reduced.mask.assign(size_t(reduced.width) * size_t(reduced.height), 0);
    sampleMask(document, whole, reduced.mask.data());
  }
  return reduced;
}

}  // namespace corvantix::hosts
