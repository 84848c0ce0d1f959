// The filter's result sent into the drawable's shadow buffer while the filter still runs: each
// tile row goes to GIMP once the filter has handed all of its rows back twice (after copying a
// block in, and after compositing it), on a thread of its own, so moving pixels to GIMP, which
// takes one round trip per tile, overlaps the render. At the end whatever was not sent, or
// was handed back again after it was, is sent, so the shadow holds exactly the final document.
#pragma once

#include <gegl.h>
#include <libgimp/gimp.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hosts/engine/Engine.h"

namespace corvantix::hosts {

struct ShadowStream {
  GeglBuffer* shadow = nullptr;
  const Babl* format = nullptr;
  const EngineDocument* document = nullptr;
  const std::vector<uint16_t>* original = nullptr;
  int32_t tileHeight = 64;

  std::mutex lock;
  std::condition_variable wake;
  std::vector<int64_t> handedBack;           // per row of the document: pixels handed back
  std::vector<uint8_t> queued;               // per tile row
  std::deque<int32_t> waiting;               // tile rows to send
  std::vector<uint8_t> stale;                // per tile row: handed back again once queued
  double progress = -1, progressShown = -1;  // GIMP is told of it from the sending thread
  bool ending = false;
  std::thread sender;

  ShadowStream() = default;
  ShadowStream(const ShadowStream&) = delete;
  ShadowStream& operator=(const ShadowStream&) = delete;
  ~ShadowStream();
};

// Starts sending into the drawable's shadow buffer; the document and the original samples must
// stay where they are until finishShadowStream. False and GIMP's message without a shadow buffer.
bool startShadowStream(ShadowStream& stream, gint32 image, gint32 drawable, const EngineDocument& document,
                       const std::vector<uint16_t>& original, std::string& error);
// The filter has handed back this rectangle (from the calling thread, during the run).
void streamHandedBack(ShadowStream& stream, const PiRect32& written);
// The run's progress, shown by the sending thread so that only one thread talks to GIMP.
void streamProgress(ShadowStream& stream, double fraction);
// Stops the sending thread; with `complete`, sends what the shadow still lacks and flushes it,
// giving the number of tile rows that took.
int32_t finishShadowStream(ShadowStream& stream, bool complete);

}  // namespace corvantix::hosts
