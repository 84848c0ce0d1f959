/*
 * Replaces the global operator new and delete so that one chosen allocation of the whole process
 * fails. Each form of new ends in allocate, which asks failsNow once per request and otherwise
 * takes a block from malloc or aligned_alloc; each form of delete ends in release. The counters
 * are atomics shared by all threads, so the n-th allocation is the n-th across them, whichever
 * thread makes it. Arming resets the count and the failure flag, while the count of live blocks
 * runs on regardless of arming.
 */
#include "outofmemory/FailingAllocator.h"

#include <execinfo.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace corvantix::testing {

namespace {

std::atomic<bool> armed{false};
std::atomic<int64_t> counted{0};
std::atomic<int64_t> failAt{0};
std::atomic<bool> failed{false};
std::atomic<int64_t> live{0};
std::atomic<int> backtraceFile{-1};
// Not atomic: while armed, only the thread whose number equals failAt writes these.
void* failureFrames[48];
int failureFrameCount = 0;

// Numbers start at 1, so a failAt of 0 never matches. With failAt 3 the third call answers true,
// and the fourth gets number 4 and succeeds.
bool failsNow() {
  if (!armed.load(std::memory_order_relaxed)) return false;
  const int64_t n = counted.fetch_add(1, std::memory_order_relaxed) + 1;
  if (n != failAt.load(std::memory_order_relaxed)) return false;
  failed.store(true, std::memory_order_relaxed);
  failureFrameCount = backtrace(failureFrames, 48);
  // backtrace_symbols_fd writes straight to the file without calling malloc, so it also works
  // where memory is short.
  if (const int file = backtraceFile.load(); file >= 0) backtrace_symbols_fd(failureFrames, failureFrameCount, file);
  return true;
}

void* take(std::size_t size, std::size_t alignment) {
  // operator new must give a non-null pointer even for size 0, where malloc may answer null.
  if (size == 0) size = 1;
  // The plain forms pass alignment 0 and so use malloc. aligned_alloc gets a multiple of the
  // alignment: 100 bytes at 64 become (100 + 63) / 64 * 64 = 128.
  void* block = alignment > alignof(std::max_align_t)
                    ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                    : std::malloc(size);
  if (block) live.fetch_add(1, std::memory_order_relaxed);
  return block;
}

// The standard allocation loop, with one allocation that finds the heap full.
void* allocate(std::size_t size, std::size_t alignment) {
  // Asked outside the loop, so a retry after the new-handler is not counted as another allocation.
  bool full = failsNow();
  for (;;) {
    void* block = full ? nullptr : take(size, alignment);
    if (block) return block;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
    // The simulated shortage lasts one round; the retry goes to the real heap.
    full = false;
  }
}

void* allocateOrNull(std::size_t size, std::size_t alignment) noexcept {
  try {
    return allocate(size, alignment);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void release(void* block) noexcept {
  // Deleting null is allowed and must not lower the live count.
  if (!block) return;
  live.fetch_sub(1, std::memory_order_relaxed);
  std::free(block);
}

}  // namespace

void armAllocationFailure(int64_t n) {
  // The first backtrace loads the unwinder, which must not happen inside a failing allocation.
  if (failureFrameCount == 0) failureFrameCount = backtrace(failureFrames, 1);
  counted = 0;
  failed = false;
  failAt = n;
  // Set last, so that no allocation is counted before the new target and zeroed count are in
  // place.
  armed = true;
}

// The count, the failure flag and the recorded frames stay readable until the next arming.
void disarmAllocationFailure() { armed = false; }
int64_t allocationsSinceArmed() { return counted; }
bool allocationFailureHappened() { return failed; }
int64_t liveAllocations() { return live; }
void writeFailureBacktrace(int fileDescriptor) {
  backtrace_symbols_fd(failureFrames, failureFrameCount, fileDescriptor);
}
// Only the number is kept: the caller's file must still be open when the allocation fails.
void writeBacktraceOnFailure(int fileDescriptor) { backtraceFile = fileDescriptor; }

}  // namespace corvantix::testing

using corvantix::testing::allocate;
using corvantix::testing::allocateOrNull;
using corvantix::testing::release;

void* operator new(std::size_t size) { return allocate(size, 0); }
void* operator new[](std::size_t size) { return allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocate(size, std::size_t(alignment)); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocate(size, std::size_t(alignment)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocateOrNull(size, std::size_t(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocateOrNull(size, std::size_t(alignment));
}

// Size and alignment are ignored in all these forms, since free takes blocks from malloc and
// aligned_alloc alike.
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { release(block); }
