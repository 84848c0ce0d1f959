// A render task's own copy of its block's host pixels, so that the worker can blend and write
// the block without touching host memory: after the first request the task's worker copies
// source, selection and the output's current samples in (before the calling thread's next
// request), and after the second the calling thread copies the finished output rows back.
// Copies are reused from task to task through a pool the calling thread keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/HeapMemory.h"
#include "render/HostBlockView.h"

namespace corvantix {

struct BandPixels {
  HostBlockView view;          // the host's layout for the block, pointing into the copies
  HostBlockView host;          // what the host delivered for the block's latest request
  uint8_t *inCopy, *maskCopy;  // where view.in and view.mask point, writable
  int32_t rows;
  bool copyOutput;  // the copy starts from the host's output samples
  HeapPointer<uint8_t[]> memory;
  size_t capacity;
  std::unique_ptr<BandPixels> nextFree;
};

// The copies no task holds; they go with the pool.
struct BandPixelsPool {
  std::unique_ptr<BandPixels> free;
};

// Calling thread: memory for a copy of the block's rows as the host delivered them (the output
// only when withOutput), laid out and bound to the host's view, or null when out of memory. The
// task holds it until it gives it back.
BandPixels* takeBandPixels(BandPixelsPool& pool, const HostBlockView& host, int32_t columns, int32_t rows,
                           bool withOutput);
void returnBandPixels(BandPixelsPool& pool, BandPixels* pixels);

// Any thread, while the host's view is valid: the host's rows into the copy.
void copyInputRows(BandPixels& pixels);
// Calling thread, right after the second request: the finished output rows into pixels.host.
void copyOutputRows(const BandPixels& pixels);

}  // namespace corvantix
