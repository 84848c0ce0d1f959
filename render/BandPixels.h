// A render task's own copy of its block's host pixels, so that the worker can blend and write
// the block without touching host memory: the calling thread copies source, selection and the
// output's current samples in after the first request, and the finished output rows back after
// the second. Copies are reused from task to task through a pool the calling thread keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/HeapMemory.h"
#include "render/HostBlockView.h"

namespace corvantix {

struct BandPixels {
  HostBlockView view;  // the host's layout for the block, pointing into the copies
  HeapPointer<uint8_t[]> memory;
  size_t capacity;
  std::unique_ptr<BandPixels> nextFree;
};

// The copies no task holds; they go with the pool.
struct BandPixelsPool {
  std::unique_ptr<BandPixels> free;
};

// Calling thread: a copy of the block's rows as the host delivered them (the output only when
// withOutput), or null when out of memory. The task holds it until it gives it back.
BandPixels* takeBandPixels(BandPixelsPool& pool, const HostBlockView& host, int32_t columns, int32_t rows,
                           bool withOutput);
void returnBandPixels(BandPixelsPool& pool, BandPixels* pixels);

// Calling thread: the finished output rows of the copy into the host's output.
void copyOutputRows(const BandPixels& pixels, const HostBlockView& host);

}  // namespace corvantix
