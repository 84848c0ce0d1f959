// A replacement for the global operator new that counts allocations once armed and fails the
// n-th one, as a full heap would: the new-handler gets its turn, then std::bad_alloc (the
// nothrow forms answer null). Only that one allocation fails; the ones after it succeed.
#pragma once

#include <cstdint>

namespace corvantix::testing {

// Counting starts from zero now; the n-th allocation from here on fails (0: none does).
void armAllocationFailure(int64_t n);
void disarmAllocationFailure();

// Allocations made since the last arming (the failed one included).
int64_t allocationsSinceArmed();
bool allocationFailureHappened();

// Blocks from operator new not yet given back, whether armed or not.
int64_t liveAllocations();

// Where the failed allocation was asked for, as the C library prints call stacks. With a file
// descriptor set, it is written there the moment the allocation fails (-1: kept only).
void writeFailureBacktrace(int fileDescriptor);
void writeBacktraceOnFailure(int fileDescriptor);

}  // namespace corvantix::testing
