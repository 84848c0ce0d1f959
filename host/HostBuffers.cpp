/*
 * Gets scratch memory from the host's buffer suite or the C heap and gives it back the same way.
 * The buffer id kept in the block records where it came from: freeing goes through the suite when
 * there is an id and through std::free when there is none.
 */
#include "host/HostBuffers.h"

#include <cstdlib>
#include <cstring>

#include "host/CallContext.h"

namespace corvantix {

namespace {

const PiBufferProcs* bufferProcs() {
  const FilterRecord* record = filterRecord();
  const PiBufferProcs* procs = record ? record->bufferProcs : nullptr;
  return procs && procs->allocateProc && procs->lockProc && procs->unlockProc && procs->freeProc ? procs : nullptr;
}

}  // namespace

HostBlock allocateHostBlock(int32_t size, WhenHostRefuses whenRefused, HostContents contents) {
  if (size <= 0) return {};
  if (const PiBufferProcs* procs = bufferProcs()) {
    PiBufferId buffer = nullptr;
    if (procs->allocateProc(size, &buffer) == kPiNoError && buffer) {
      if (void* data = procs->lockProc(buffer, 1)) {
        if (contents == HostContents::zeroed) std::memset(data, 0, std::size_t(size));
        return {data, buffer};
      }
      // The buffer was granted but could not be locked, so it goes back before the refusal is
      // handled.
      procs->freeProc(buffer);
    }
    // The refusal policy counts only where a usable suite exists; without one the heap is used
    // even under fail.
    if (whenRefused == WhenHostRefuses::fail) return {};
  }
  return {std::calloc(1, std::size_t(size)), nullptr};
}

void freeHostBlock(HostBlock& block) {
  if (block.buffer) {
    // The suite that gave the buffer is the one to take it back.
    if (const PiBufferProcs* procs = bufferProcs()) {
      procs->unlockProc(block.buffer);
      procs->freeProc(block.buffer);
    }
  } else {
    std::free(block.data);
  }
  // Clearing makes a second call harmless, as it reaches std::free with null.
  block = {};
}

}  // namespace corvantix
