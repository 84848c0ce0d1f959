/*
 * Forwards handle requests to the host's handle suite, which is looked up again on each call. With
 * no record, suite or procedure, creating and locking give null and unlocking does nothing, so
 * null is the one sign of failure.
 */
#include "host/HostHandles.h"

#include "host/CallContext.h"

namespace corvantix {

namespace {

const PiHandleProcs* handleProcs() {
  const FilterRecord* record = filterRecord();
  return record ? record->handleProcs : nullptr;
}

}  // namespace

PiHandle newHostHandle(int32_t size) {
  const PiHandleProcs* procs = handleProcs();
  return procs && procs->newProc ? procs->newProc(size) : nullptr;
}

void* lockHostHandle(PiHandle handle) {
  const PiHandleProcs* procs = handleProcs();
  return procs && procs->lockProc ? procs->lockProc(handle, 1) : nullptr;
}

void unlockHostHandle(PiHandle handle) {
  const PiHandleProcs* procs = handleProcs();
  if (procs && procs->unlockProc) procs->unlockProc(handle);
}

}  // namespace corvantix
