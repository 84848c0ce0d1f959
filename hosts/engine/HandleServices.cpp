// Handles and buffers: host memory that the plug-in asks for and gives back by identity.
#include <cstring>

#include "hosts/engine/EngineInternals.h"
#include "hosts/engine/ShieldedService.h"
#include "hosts/engine/SpareMemoryMarks.h"

namespace corvantix::hosts {

namespace {

// 268,435,456 bytes, which still fits an int32_t. bufferSpace reports this figure whatever has
// been allocated.
constexpr int32_t kBufferSpace = 256 << 20;

Engine& engine() { return *activeEngine(); }

// A negative handleAllocationsBeforeFailure sets no limit. Otherwise it is compared with the
// running total of handles made, which disposal does not lower and which includes those the host
// made through newHostHandle: with a limit of 2 and two handles made, the next request gets null
// even if both are gone.
PiHandle newHandle(int32_t size) {
  Engine& host = engine();
  const int32_t allowed = host.controls.handleAllocationsBeforeFailure;
  if (size < 0 || (allowed >= 0 && host.counters.handleAllocations >= allowed)) {
    ++host.counters.failedHandleAllocations;
    return nullptr;
  }
  // The temporary vector is zero-filled, so a new handle starts as zeros, unlike a buffer.
  return newHostHandle(host, std::vector<uint8_t>(size_t(size)));
}

void disposeHandle(PiHandle handle) {
  Engine& host = engine();
  if (!handle) return;
  // Erasing the entry destroys the EngineHandle and its bytes, whatever its lock count.
  if (host.internals->handles.erase(handle) == 0) {
    ++host.counters.unknownHandleUses;
    return;
  }
  --host.counters.liveHandles;
}

// An unknown handle gives 0, as an empty one does; findHandle's count of unknown uses tells them
// apart.
int32_t handleSize(PiHandle handle) {
  EngineHandle* found = findHandle(engine(), handle);
  return found ? int32_t(found->bytes.size()) : 0;
}

PiResult setHandleSize(PiHandle handle, int32_t size) {
  EngineHandle* found = findHandle(engine(), handle);
  if (!found || size < 0) return kPiBadParameters;
  // Keeps the leading bytes and zeroes any added. Growth may move the storage, so a pointer from
  // an earlier lockHandle must be fetched again; the handle itself stays the same, being the
  // address of the EngineHandle and not of its bytes.
  found->bytes.resize(size_t(size));
  return kPiNoError;
}

char* lockHandle(PiHandle handle, PiBoolean) {
  EngineHandle* found = findHandle(engine(), handle);
  if (!found) return nullptr;
  ++found->locks;
  return reinterpret_cast<char*>(found->bytes.data());
}

void unlockHandle(PiHandle handle) {
  EngineHandle* found = findHandle(engine(), handle);
  // An unlock without a matching lock is ignored, so the count never goes below zero.
  if (found && found->locks > 0) --found->locks;
}

// Freed buffers are kept for the next request of their size, as an editor's buffer pool keeps
// them: a render asks for a scratch grid per task, and handing each back to the system made
// every running thread flush its address translations.
constexpr size_t kSpareBufferBytes = size_t(64) << 20;

// Only an exact size matches, so the caller need not track a larger capacity. Null means that the
// caller must allocate.
std::unique_ptr<EngineBuffer> takeSpareBuffer(EngineInternals& internals, size_t size) {
  auto& spares = internals.spareBuffers;
  for (auto& spare : spares) {
    if (spare->size != size) continue;
    std::unique_ptr<EngineBuffer> taken = std::move(spare);
    // The last spare fills the gap, so removal shifts nothing and the list keeps no order. If the
    // match is itself the last, a null pointer is moved onto itself and then popped.
    spare = std::move(spares.back());
    spares.pop_back();
    internals.spareBytes -= size;
    markUncleared(taken->bytes.get(), size);
    return taken;
  }
  return nullptr;
}

void keepSpareBuffer(EngineInternals& internals, std::unique_ptr<EngineBuffer> buffer) {
  // A buffer that would take the pool past 64 MiB is destroyed here, as this function owns it; one
  // that brings it to exactly 64 MiB is kept.
  if (internals.spareBytes + buffer->size > kSpareBufferBytes) return;
  internals.spareBuffers.push_back(std::move(buffer));
  const EngineBuffer& kept = *internals.spareBuffers.back();
  markUnusable(kept.bytes.get(), kept.size);
  internals.spareBytes += kept.size;
}

PiResult allocateBuffer(int32_t size, PiBufferId* buffer) {
  if (!buffer || size < 0) return kPiBadParameters;
  Engine& host = engine();
  if (host.controls.refuseBuffers) return kPiOutOfMemory;
  // The extra byte gives a request for 0 bytes real storage, and the sum is made in size_t because
  // the largest int32_t plus one would overflow. Spares are stored and looked up with this byte
  // included.
  const size_t bytes = size_t(size) + 1;
  std::unique_ptr<EngineBuffer> owned = takeSpareBuffer(*host.internals, bytes);
  if (!owned) owned.reset(new EngineBuffer{std::make_unique_for_overwrite<uint8_t[]>(bytes), bytes});
  // The id is the address of the EngineBuffer, read before ownership moves into the map. A reused
  // spare therefore returns under the id it had before.
  const auto id = reinterpret_cast<PiBufferId>(owned.get());
  host.internals->buffers.emplace(id, std::move(owned));
  *buffer = id;
  ++host.counters.liveBuffers;
  return kPiNoError;
}

// Buffers keep no lock count: the pointer holds until freeBuffer, and unlockBuffer has nothing to
// undo.
char* lockBuffer(PiBufferId buffer, PiBoolean) {
  auto& buffers = engine().internals->buffers;
  const auto found = buffers.find(buffer);
  return found == buffers.end() ? nullptr : reinterpret_cast<char*>(found->second->bytes.get());
}

void unlockBuffer(PiBufferId) {}

void freeBuffer(PiBufferId buffer) {
  Engine& host = engine();
  const auto found = host.internals->buffers.find(buffer);
  if (found == host.internals->buffers.end()) {
    ++host.counters.unknownHandleUses;
    return;
  }
  // Ownership leaves the map before the entry is erased; otherwise erasing would destroy the
  // memory that keepSpareBuffer may keep.
  std::unique_ptr<EngineBuffer> freed = std::move(found->second);
  host.internals->buffers.erase(found);
  --host.counters.liveBuffers;
  keepSpareBuffer(*host.internals, std::move(freed));
}

int32_t bufferSpace() { return kBufferSpace; }

}  // namespace

// The map's unique_ptr keeps the EngineHandle at one address, which serves as the handle. The
// allocation limit is checked in newHandle alone, so the host's own handles are counted but not
// refused.
PiHandle newHostHandle(Engine& engine, std::span<const uint8_t> bytes) {
  auto owned = std::make_unique<EngineHandle>();
  // One spare byte, so that even an empty handle locks to a pointer.
  owned->bytes.reserve(bytes.size() + 1);
  owned->bytes.assign(bytes.begin(), bytes.end());
  const auto handle = reinterpret_cast<PiHandle>(owned.get());
  engine.internals->handles.emplace(handle, std::move(owned));
  ++engine.counters.handleAllocations;
  ++engine.counters.liveHandles;
  return handle;
}

// Null gives null without being counted; any other handle missing from the map counts as an
// unknown use.
EngineHandle* findHandle(Engine& engine, PiHandle handle) {
  const auto found = engine.internals->handles.find(handle);
  if (found != engine.internals->handles.end()) return found->second.get();
  if (handle) ++engine.counters.unknownHandleUses;
  return nullptr;
}

void installHandleServices(EngineInternals& internals) {
  // Both tables are filled by position, so the entries must stay in the order of the structs'
  // members.
  internals.handleProcs = {kPiHandleProcsVersion,   kPiHandleProcsCount,   shielded<newHandle>,
                           shielded<disposeHandle>, shielded<handleSize>,  shielded<setHandleSize>,
                           shielded<lockHandle>,    shielded<unlockHandle>};
  internals.bufferProcs = {kPiBufferProcsVersion,  kPiBufferProcsCount,  shielded<allocateBuffer>, shielded<lockBuffer>,
                           shielded<unlockBuffer>, shielded<freeBuffer>, shielded<bufferSpace>};
}

// An unknown handle gives an empty span and is not counted. The span views the handle's own bytes,
// so resizing or disposing of the handle ends its use.
std::span<uint8_t> engineHandleData(Engine& engine, PiHandle handle) {
  const auto found = engine.internals->handles.find(handle);
  if (found == engine.internals->handles.end()) return {};
  return found->second->bytes;
}

// -1 marks an unknown handle, since 0 means known but unlocked.
int32_t engineHandleLockCount(const Engine& engine, PiHandle handle) {
  const auto found = engine.internals->handles.find(handle);
  return found == engine.internals->handles.end() ? -1 : found->second->locks;
}

PiHandle engineParametersHandle(const Engine& engine) { return engine.record.parameters; }
PiHandle engineDataHandle(const Engine& engine) { return reinterpret_cast<PiHandle>(engine.dataSlot); }

}  // namespace corvantix::hosts
