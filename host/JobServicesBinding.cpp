/*
 * Fills the shared jobServices table with functions that reach the current host for aborts,
 * progress, pixels, results and pool memory. The functions look up the filter record when they are
 * called, so only the settings pointer is fixed at binding time.
 */
#include "host/JobServicesBinding.h"

#include "host/CallContext.h"
#include "host/HostBuffers.h"
#include "host/HostImageAccess.h"
#include "image/JobServices.h"

namespace corvantix {

namespace {

void hostProgress(int32_t done, int32_t total) {
  const FilterRecord& record = *filterRecord();
  if (record.progressProc) record.progressProc(done, total);
}

PiResult requestBlock(const Rect& block) {
  requestArea(block);
  advanceHost();
  return currentResult();
}

// Only memory of the host's pool, as it comes: the dispatcher falls back to the heap itself.
void* allocateBuffer(int32_t bytes, PiBufferId* id) {
  if (!filterRecord()->bufferProcs) return nullptr;
  HostBlock block = allocateHostBlock(bytes, WhenHostRefuses::fail, HostContents::uncleared);
  *id = block.buffer;
  return block.data;
}

void freeBuffer(PiBufferId id) {
  HostBlock block{nullptr, id};
  freeHostBlock(block);
}

}  // namespace

void bindJobServices() {
  jobServices.abortRequested = testAbort;
  jobServices.reportProgress = hostProgress;
  jobServices.getResult = currentResult;
  jobServices.setResult = setResult;
  jobServices.requestBlock = requestBlock;
  jobServices.allocateBuffer = allocateBuffer;
  jobServices.freeBuffer = freeBuffer;
  // This copy is not cleared when unlockHandles clears the call context, so binding has to be
  // repeated after the handles are locked again.
  jobServices.settings = callContext.settings;
}

}  // namespace corvantix
