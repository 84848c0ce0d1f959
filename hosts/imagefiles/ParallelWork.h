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

}  // namespace corvantix::hosts
