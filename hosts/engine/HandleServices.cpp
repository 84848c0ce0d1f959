// Handles and buffers: host memory that the plug-in asks for and gives back by identity.
#include <cstring>

#include "hosts/engine/EngineInternals.h"

namespace {

constexpr int32_t kBufferSpace = 256 << 20;

Engine& engine() { return *activeEngine(); }

PiHandle newHandle(int32_t size) {
  Engine& host = engine();
  const int32_t allowed = host.controls.handleAllocationsBeforeFailure;
  if (size < 0 || (allowed >= 0 && host.counters.handleAllocations >= allowed)) {
    ++host.counters.failedHandleAllocations;
    return nullptr;
  }
  return newHostHandle(host, std::vector<uint8_t>(size_t(size)));
}

void disposeHandle(PiHandle handle) {
  Engine& host = engine();
  if (!handle) return;
  if (host.internals->handles.erase(handle) == 0) {
    ++host.counters.unknownHandleUses;
    return;
  }
  --host.counters.liveHandles;
}

int32_t handleSize(PiHandle handle) {
  EngineHandle* found = findHandle(engine(), handle);
  return found ? int32_t(found->bytes.size()) : 0;
}

PiResult setHandleSize(PiHandle handle, int32_t size) {
  EngineHandle* found = findHandle(engine(), handle);
  if (!found || size < 0) return kPiBadParameters;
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
  if (found && found->locks > 0) --found->locks;
}

PiResult allocateBuffer(int32_t size, PiBufferId* buffer) {
  if (!buffer || size < 0) return kPiBadParameters;
  Engine& host = engine();
  if (host.controls.refuseBuffers) return kPiOutOfMemory;
  auto owned = std::make_unique<EngineBuffer>();
  owned->bytes.resize(size_t(size) + 1);
  *buffer = reinterpret_cast<PiBufferId>(owned.get());
  host.internals->buffers.emplace(*buffer, std::move(owned));
  ++host.counters.liveBuffers;
  return kPiNoError;
}

char* lockBuffer(PiBufferId buffer, PiBoolean) {
  auto& buffers = engine().internals->buffers;
  const auto found = buffers.find(buffer);
  return found == buffers.end() ? nullptr : reinterpret_cast<char*>(found->second->bytes.data());
}

void unlockBuffer(PiBufferId) {}

void freeBuffer(PiBufferId buffer) {
  Engine& host = engine();
  if (host.internals->buffers.erase(buffer) == 0) {
    ++host.counters.unknownHandleUses;
    return;
  }
  --host.counters.liveBuffers;
}

int32_t bufferSpace() { return kBufferSpace; }

}  // namespace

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

EngineHandle* findHandle(Engine& engine, PiHandle handle) {
  const auto found = engine.internals->handles.find(handle);
  if (found != engine.internals->handles.end()) return found->second.get();
  if (handle) ++engine.counters.unknownHandleUses;
  return nullptr;
}

void installHandleServices(EngineInternals& internals) {
  internals.handleProcs = {kPiHandleProcsVersion, kPiHandleProcsCount, newHandle,  disposeHandle,
                           handleSize,            setHandleSize,       lockHandle, unlockHandle};
  internals.bufferProcs = {kPiBufferProcsVersion, kPiBufferProcsCount, allocateBuffer, lockBuffer,
                           unlockBuffer,          freeBuffer,          bufferSpace};
}

std::span<uint8_t> engineHandleData(Engine& engine, PiHandle handle) {
  const auto found = engine.internals->handles.find(handle);
  if (found == engine.internals->handles.end()) return {};
  return found->second->bytes;
}

int32_t engineHandleLockCount(const Engine& engine, PiHandle handle) {
  const auto found = engine.internals->handles.find(handle);
  return found == engine.internals->handles.end() ? -1 : found->second->locks;
}

PiHandle engineParametersHandle(const Engine& engine) { return engine.record.parameters; }
PiHandle engineDataHandle(const Engine& engine) { return reinterpret_cast<PiHandle>(engine.dataSlot); }
