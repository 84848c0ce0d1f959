// Independent pieces of a file's work spread over the processors the process may use: the
// calling thread and as many more threads as there are processors besides, each piece taken
// once, in order of index. Fewer threads, down to the calling thread alone, when no more can be
// started.
#pragma once

#include <cstddef>
#include <functional>

namespace corvantix::hosts {

// Runs work(0) ... work(count - 1) and returns when every one has returned. work must not throw.
void runInParallel(size_t count, const std::function<void(size_t index)>& work);

// Runs make(0) ... make(count - 1) as runInParallel does, and hands each piece to use() in order
// of index as soon as it and the pieces before it are made, one use() at a time; no piece is
// made more than `ahead` (at least 1) past the one in use, so that memory stays bounded. Once use()
// returns false, no piece is made or used after it. Returns whether every piece was used.
bool runInParallelInOrder(size_t count, size_t ahead, const std::function<void(size_t index)>& make,
                          const std::function<bool(size_t index)>& use);

// The processors the process may use, at least 1.
size_t usableProcessors();

}  // namespace corvantix::hosts
