/*
 * Lays out copies of a block's input, mask and output in one heap allocation and moves rows
 * between them and host memory. takeBandPixels comes first, since it records the two views, host
 * and copy, that copyInputRows and copyOutputRows work between. returnBandPixels puts a finished
 * copy at the head of a linked list, where the next take finds it with its memory still attached.
 */
#include "render/BandPixels.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace corvantix {

namespace {

// Keeps each copy on its own cache lines.
size_t roundedUp(size_t bytes) { return (bytes + 63) & ~size_t(63); }

// The source stride is signed and multiplied as ptrdiff_t, so a host image stored bottom-up, with
// a negative stride, copies correctly.
void copyRows(uint8_t* to, size_t toRowBytes, const uint8_t* from, int32_t fromRowBytes, size_t bytes, int32_t rows) {
  for (int32_t row = 0; row < rows; ++row)
    std::memcpy(to + size_t(row) * toRowBytes, from + std::ptrdiff_t(row) * fromRowBytes, bytes);
}

// Growing drops the old contents instead of moving them. On failure the old memory and capacity
// stay paired, so the copy remains usable for smaller blocks.
bool reserve(BandPixels& pixels, size_t bytes) {
  if (bytes <= pixels.capacity) return true;
  HeapPointer<uint8_t[]> memory = allocateHeapArray<uint8_t>(bytes);
  if (!memory) return false;
  pixels.memory = std::move(memory);
  pixels.capacity = bytes;
  return true;
}

// The output writers fill the colours (green alone for grey) and the transparency: with no
// other sample in a pixel, the copy needs nothing of the host's output to start from.
bool writesEverySample(const HostBlockView& view) {
  // Four samples with alpha at index 3 pass (3 + 1); four samples with alpha elsewhere do not,
  // because one sample would stay unwritten.
  const int32_t colours = view.outSamples < 3 ? 1 : 3;
  return view.outSamples == colours || (view.outAlpha == colours && view.outSamples == colours + 1);
}

}  // namespace

BandPixels* takeBandPixels(BandPixelsPool& pool, const HostBlockView& host, int32_t columns, int32_t rows,
                           bool withOutput) {
  const size_t sample = depthSampleBytes(host.depth);
  const size_t inRow = host.in ? size_t(columns) * size_t(host.inSamples) * sample : 0;
  const size_t maskRow = host.mask ? size_t(columns) : 0;
  const bool output = withOutput && host.out;
  // The output may cover less than the block, so its copy has its own, smaller extent; a negative
  // row count becomes 0.
  const int32_t outColumns = output ? std::min(columns, host.outColumns) : 0;
  const int32_t outRows = output ? std::clamp(host.outRows, 0, rows) : 0;
  const size_t outRow = size_t(std::max(outColumns, 0)) * size_t(host.outSamples) * sample;
  const size_t inBytes = roundedUp(inRow * size_t(rows)), maskBytes = roundedUp(maskRow * size_t(rows));

  std::unique_ptr<BandPixels> pixels = std::move(pool.free);
  if (pixels) {
    // Unlinks the head, which would otherwise still own the rest of the list.
    pool.free = std::move(pixels->nextFree);
  } else {
    pixels.reset(new (std::nothrow) BandPixels{});
    if (!pixels) return nullptr;
  }
  // One byte more, so that even a block without samples gets memory of its own.
  if (!reserve(*pixels, inBytes + maskBytes + outRow * size_t(outRows) + 1)) {
    returnBandPixels(pool, pixels.release());
    return nullptr;
  }
  uint8_t* in = pixels->memory.get();
  uint8_t* mask = in + inBytes;
  uint8_t* out = mask + maskBytes;
  pixels->host = host;
  pixels->inCopy = in;
  pixels->maskCopy = mask;
  pixels->rows = rows;
  HostBlockView& view = pixels->view;
  view = host;
  if (host.in) {
    view.in = in;
    view.inRowBytes = int32_t(inRow);
  }
  if (host.mask) {
    view.mask = mask;
    view.maskRowBytes = int32_t(maskRow);
  }
  // The assignment above also copied the host's output pointer; clearing it keeps a worker without
  // an output copy from writing to host memory.
  view.out = nullptr;
  // Samples the worker does not write keep what the host holds.
  pixels->copyOutput = output && !writesEverySample(host);
  if (output) {
    view.out = out;
    view.outRowBytes = int32_t(outRow);
    view.outColumns = outColumns;
    view.outRows = outRows;
  }
  return pixels.release();
}

void returnBandPixels(BandPixelsPool& pool, BandPixels* pixels) {
  if (!pixels) return;
  // The old head must move out first, or the reset would delete the whole list.
  pixels->nextFree = std::move(pool.free);
  pool.free.reset(pixels);
}

void copyInputRows(BandPixels& pixels) {
  const HostBlockView &host = pixels.host, &copy = pixels.view;
  if (copy.in)
    copyRows(pixels.inCopy, size_t(copy.inRowBytes), host.in, host.inRowBytes, size_t(copy.inRowBytes), pixels.rows);
  if (copy.mask)
    copyRows(pixels.maskCopy, size_t(copy.maskRowBytes), host.mask, host.maskRowBytes, size_t(copy.maskRowBytes),
             pixels.rows);
  if (pixels.copyOutput)
    copyRows(copy.out, size_t(copy.outRowBytes), host.out, host.outRowBytes, size_t(copy.outRowBytes), copy.outRows);
}

void copyOutputRows(const BandPixels& pixels) {
  const HostBlockView &copy = pixels.view, &host = pixels.host;
  if (!copy.out || !host.out) return;
  // The host view may by now belong to a later request than the one that sized the copy, so the
  // smaller extent of the two applies.
  const int32_t columns = std::min(copy.outColumns, host.outColumns);
  const int32_t rows = std::min(copy.outRows, host.outRows);
  if (columns <= 0 || rows <= 0) return;
  const size_t bytes = size_t(columns) * size_t(host.outSamples) * depthSampleBytes(host.depth);
  for (int32_t row = 0; row < rows; ++row)
    std::memcpy(host.out + std::ptrdiff_t(row) * host.outRowBytes, copy.out + std::ptrdiff_t(row) * copy.outRowBytes,
                bytes);
}

}  // namespace corvantix
