/*
 * Manages the two host handles that hold the settings and the run state, and the memory the run
 * state points to. Locking puts typed pointers into the call context, where other code uses them
 * until unlockHandles clears them at the end of the call. Freeing the run's memory leaves the
 * handles themselves in place. Failures go to the result slot, which must be tested before the
 * pointers are used.
 */
#include "host/RunStateLifecycle.h"

#include <cstdlib>
#include <cstring>

#include "host/CallContext.h"
#include "host/HostHandles.h"
#include "host/HostRects.h"
#include "host/RunState.h"
#include "settings/SettingsRecord.h"

namespace corvantix {

namespace {

PiHandle dataHandle() { return reinterpret_cast<PiHandle>(*callContext.dataSlot); }

// A block we have just created holds whatever the host's allocator left there; the run state's
// pointers must start out as none so that releasing them later is safe.
bool createZeroedHandle(int32_t size, PiHandle& handle) {
  handle = newHostHandle(size);
  if (!handle) return false;
  void* data = lockHostHandle(handle);
  if (data) std::memset(data, 0, std::size_t(size));
  unlockHostHandle(handle);
  return data != nullptr;
}

}  // namespace

void lockHandles() {
  FilterRecord* record = filterRecord();
  if (!record->parameters || !dataHandle()) {
    setResult(kPiBadParameters);
    return;
  }
  callContext.settings = static_cast<SettingsRecord*>(lockHostHandle(record->parameters));
  callContext.runState = static_cast<RunState*>(lockHostHandle(dataHandle()));
  // Both locks are tried before this test, so on failure one pointer may still be set; the result
  // slot is what tells.
  if (!callContext.settings || !callContext.runState) setResult(kPiOutOfMemory);
}

void ensureHandles() {
  FilterRecord* record = filterRecord();
  if (!record->parameters) {
    PiHandle parameters = nullptr;
    if (createZeroedHandle(int32_t(sizeof(SettingsRecord)), parameters))
      record->parameters = parameters;
    else
      setResult(kPiOutOfMemory);
  }
  // The second handle is not tried once the first has failed. If this one fails, new parameters
  // made above stay in the record for a later call to find.
  if (!dataHandle() && currentResult() == kPiNoError) {
    PiHandle data = nullptr;
    if (createZeroedHandle(int32_t(sizeof(RunState)), data))
      *callContext.dataSlot = reinterpret_cast<intptr_t>(data);
    else
      setResult(kPiOutOfMemory);
  }
  if (currentResult() != kPiNoError) return;
  lockHandles();
  if (currentResult() == kPiNoError) resetRunState();
}

void resetRunState() {
  RunState& run = *callContext.runState;
  run.render.previewBounds = {};
  run.showDialog = 1;
  // The pointer is dropped, not freed, so any proxy memory must have been released before a reset.
  run.render.proxyPixels = nullptr;
  run.render.proxyWidth = run.render.proxyHeight = run.render.proxyPlaneSize = 0;
}

void clearHostRects() {
  setInRect({});
  setOutRect({});
  setMaskRect({});
}

void freeWorkBuffers(RunState& run) {
  // The preview and tables are reached through the work area, so they must go before the block
  // that holds their pointers.
  if (WorkArea* work = workAreaOf(run)) {
    destroyImageBuffer(work->dotPreview);
    releaseRenderTables(work->render.renderTables);
  }
  freeHostBlock(run.workArea);
}

void freeRunMemory(RunState& run) {
  freeWorkBuffers(run);
  releaseImageBuffer(run.thumbnail);
  // The preview copy is ours too; leaving it would leak one picture per run.
  std::free(run.render.proxyPixels);
  // Cleared so that a second pass frees null and writeProxyPixel, which tests the pointer, writes
  // nothing.
  run.render.proxyPixels = nullptr;
}

void releaseRunState() {
  RunState* run = callContext.runState;
  if (!run) return;
  // The dot map is saved only on this regular path; abandonRun frees the memory without saving.
  saveMemoryDotMap(run->memoryDotMap);
  freeRunMemory(*run);
}

// A phase may stop before the handles are locked, so the run state is tested, while the rectangles
// are emptied either way. Not for About, whose host record is not a FilterRecord.
void abandonRun() noexcept {
  if (callContext.runState) freeRunMemory(*callContext.runState);
  clearHostRects();
}

void unlockHandles() {
  FilterRecord* record = filterRecord();
  // This also runs after failed calls, so either handle may be missing.
  if (dataHandle()) unlockHostHandle(dataHandle());
  if (record->parameters) unlockHostHandle(record->parameters);
  // Once unlocked, the blocks may be moved by the host, so the old pointers must not be used
  // again.
  callContext.settings = nullptr;
  callContext.runState = nullptr;
}

}  // namespace corvantix
