// The engine's private side: the loaded library, host memory and the procedure tables the
// plug-in calls back through.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "hosts/engine/Engine.h"

namespace corvantix::hosts {

struct EngineHandle {
  std::vector<uint8_t> bytes;
  int32_t locks = 0;
};

// Uncleared, as an editor's buffers are: a plug-in must not count on zeros.
struct EngineBuffer {
  std::unique_ptr<uint8_t[]> bytes;
  size_t size = 0;
};

// One served rectangle of samples: where it lies (in the coordinates of its rate), which planes
// it holds, and where they are: a copy in samples, or the document's own rows.
struct ServedArea {
  PiRect32 rect{};
  int16_t loPlane = 0, hiPlane = -1;
  int32_t rate = 1;
  std::vector<uint8_t> samples;
  uint8_t* data = nullptr;
  int32_t rowBytes = 0;
  bool lent = false;  // data are the document's own rows, written in place
};

struct EngineInternals {
  void* library = nullptr;
  PiPluginMain entry = nullptr;

  std::map<PiHandle, std::unique_ptr<EngineHandle>> handles;
  std::map<PiBufferId, std::unique_ptr<EngineBuffer>> buffers;
  std::vector<std::unique_ptr<EngineBuffer>> spareBuffers;  // freed, kept for reuse
  size_t spareBytes = 0;
  std::set<void*> readTokens, writeTokens;

  PiHandleProcs handleProcs{};
  PiBufferProcs bufferProcs{};
  PiReadDescriptorProcs readProcs{};
  PiWriteDescriptorProcs writeProcs{};
  PiDescriptorParameters descriptorParameters{};
  PiBigDocument bigDocument{};

  ServedArea input, output, mask;
  bool outputPending = false;                       // output was served and may hold the plug-in's writes
  std::map<int32_t, EngineDocument> reducedCopies;  // by rate
};

// The engine the host services act on (see Engine.h).
Engine*& activeEngine();

void installHandleServices(EngineInternals& internals);
void installDescriptorServices(EngineInternals& internals);
PiHandle newHostHandle(Engine& engine, std::span<const uint8_t> bytes);
EngineHandle* findHandle(Engine& engine, PiHandle handle);
void releaseHostMemory(Engine& engine);

PiResult advanceStateService();
// The document reduced at `rate`, made on first use; null when it would be too large.
const EngineDocument* reducedCopy(Engine& engine, int32_t rate);
void dropReducedCopies(Engine& engine);
PiBoolean abortService();
void progressService(int32_t done, int32_t total);
PiResult colourServicesService(PiColorServicesInfo* info);
PiResult displayPixelsService(const PiPixelMap* source, const PiRect32* srcRect, int32_t dstRow, int32_t dstCol,
                              void* platformContext);

// The image seam: serves the rectangles the plug-in asked for (or says why it cannot), and
// writes what it left in the output back into the document.
PiResult serveRequestedAreas(Engine& engine);
void commitOutput(Engine& engine);
bool areasRequested(const Engine& engine);

}  // namespace corvantix::hosts
