#include "hosts/cli/OutOfMemory.h"

#include <atomic>
#include <cstdio>
#include <new>

#include "hosts/cli/CliOptions.h"

namespace corvantix::hosts {

namespace {

// Allocations fail on the plug-in's worker threads too.
std::atomic<const Activity*> currentActivity{nullptr};
// The activity of the last failed allocation, copied: by the time the failure is reported,
// its scope and the subject's text are gone.
std::atomic_flag noting = ATOMIC_FLAG_INIT;
const char* failedDoing = nullptr;  // a literal
char failedSubject[1024] = "";
std::atomic<int64_t> failedCount{0};

// Called by operator new whenever the heap refuses: notes, then fails the allocation as it
// would have failed without a handler.
void noteFailedAllocation() {
  noteMemoryRanOut();
  throw std::bad_alloc();
}

}  // namespace

void noteMemoryRanOut() {
  ++failedCount;
  // A failure on another thread while one is being noted goes unnoted; it is counted.
  if (!noting.test_and_set()) {
    const Activity* activity = currentActivity.load();
    failedDoing = activity ? activity->doing() : "starting";
    std::snprintf(failedSubject, sizeof failedSubject, "%s",
                  activity && activity->subject() ? activity->subject() : "");
    noting.clear();
  }
}

Activity::Activity(const char* doing, const char* subject)
    : doing_(doing), subject_(subject), enclosing_(currentActivity.load()) {
  currentActivity = this;
}

Activity::~Activity() { currentActivity = enclosing_; }

void watchForFailedAllocations() { std::set_new_handler(noteFailedAllocation); }

bool memoryHasRunOut() { return failedCount > 0; }

int reportOutOfMemory(const char* suffix) {
  std::fprintf(stderr, "corvantix: out of memory while %s%s%s%s\n", failedDoing ? failedDoing : "running",
               failedSubject[0] ? " " : "", failedSubject, suffix);
  return kExitFailed;
}

}  // namespace corvantix::hosts
