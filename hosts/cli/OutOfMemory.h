// Running out of memory, as the command line reports it: what the program was doing when an
// allocation failed, kept without allocating, and the one message that names it.
#pragma once

namespace corvantix::hosts {

// While it lives, this is what the program is doing: "reading" and "photo.png", or "running
// the filter" alone. Both texts are the caller's and must outlive it.
class Activity {
 public:
  explicit Activity(const char* doing, const char* subject = nullptr);
  ~Activity();
  Activity(const Activity&) = delete;
  Activity& operator=(const Activity&) = delete;

  const char* doing() const { return doing_; }
  const char* subject() const { return subject_; }

 private:
  const char* doing_;
  const char* subject_;
  const Activity* enclosing_;
};

// Makes every failed allocation (the program's and the plug-in's, the nothrow forms included)
// note the current activity before it throws or answers null.
void watchForFailedAllocations();
// Whether any allocation has failed since the program started. Then no result is trusted
// enough to be written, even where the failure was absorbed on the way (a host service that
// answered "none", a plug-in that went on without).
bool memoryHasRunOut();
// For memory that ran out where no allocation of ours failed: the plug-in answered
// kPiOutOfMemory. Notes the current activity as a failed allocation does.
void noteMemoryRanOut();

// "corvantix: out of memory while ACTIVITY" on standard error, built without allocating;
// returns kExitFailed. `suffix` ends the message (no suffix: none).
int reportOutOfMemory(const char* suffix = "");

}  // namespace corvantix::hosts
