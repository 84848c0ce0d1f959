// The engine as host, with the plug-in's code linked into this program instead of the loaded
// library, so that a test can enter a host call and drive renders and exports itself.
#pragma once

#include <sched.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/CallContext.h"
#include "host/HostServices.h"
#include "host/PluginMain.h"
#include "host/RunState.h"
#include "host/RunStateLifecycle.h"
#include "hosts/engine/Engine.h"
#include "hosts/engine/EngineInternals.h"
#include "image/Dispatcher.h"
#include "render/RenderArea.h"
#include "render/RenderRun.h"

namespace corvantix::hosts {

inline void inProcessEntry(int16_t selector, void* hostRecord, intptr_t* dataSlot, int16_t* resultSlot) {
  pluginMain(selector, hostRecord, dataSlot, resultSlot);
}

struct InProcessPlugin {
  std::unique_ptr<Engine> engine;
  int16_t result = kPiNoError;

  // The plug-in file named by CORVANTIX_PLUGIN supplies the resources; its code is not run.
  bool open(std::string& error) {
    const char* path = std::getenv("CORVANTIX_PLUGIN");
    if (!path) {
      error = "CORVANTIX_PLUGIN names the plug-in";
      return false;
    }
    engine = openEngine(path, error);
    if (!engine) return false;
    engine->internals->entry = inProcessEntry;
    engine->controls.playInfo = kPiPlayDontDisplay;
    return true;
  }

  // Enters the plug-in's context as a host call would, for work between host calls.
  void enter() {
    activeEngine() = engine.get();
    result = kPiNoError;
    callContext.hostRecord = &engine->record;
    callContext.dataSlot = &engine->dataSlot;
    callContext.resultSlot = &result;
    lockHandles();
  }
  void leave() { unlockHandles(); }

  // Inside a call: the settings record in the Parameters handle, the run state in the Data
  // handle, and the host's services.
  SettingsRecord& settings() { return *callContext.settings; }
  RunState& runState() { return *callContext.runState; }
  RenderHost host() const { return hostServices(); }
};

// A run state of the test's own for renders between host calls: the render part of a run over
// the filter area, the renderer's work memory, and the preview pixels when a preview is wanted.
struct OwnRun {
  RenderRun run{};
  std::unique_ptr<RenderWork> work = std::make_unique<RenderWork>();
  std::vector<uint8_t> preview;

  explicit OwnRun(const Rect& filterArea) {
    run.filterArea = filterArea;
    setRenderGeometry(run, filterArea, filterArea);
  }
  ~OwnRun() { releaseRenderTables(work->renderTables); }
  OwnRun(const OwnRun&) = delete;
  OwnRun& operator=(const OwnRun&) = delete;

  // A preview of the given size at the top left, cleared.
  void allocatePreview(int32_t width, int32_t height, int16_t planes) {
    preview.assign(size_t(planes) * size_t(width) * size_t(height), 0);
    run.previewBounds = {0, 0, height, width};
    run.proxyWidth = width;
    run.proxyHeight = height;
    run.proxyPlanes = planes;
    run.proxyPlaneSize = width * height;
    run.proxyTotalSize = planes * width * height;
    run.proxyPixels = preview.data();
  }
  uint8_t previewSample(int32_t x, int32_t y, int plane) const {
    return preview[size_t(plane) * size_t(run.proxyPlaneSize) + size_t(y) * size_t(run.proxyWidth) + size_t(x)];
  }
};

// Limits this thread (and the worker threads it starts) to the first `processors` processors
// the process may use; 0 restores all of them.
class ProcessorLimit {
 public:
  explicit ProcessorLimit(int processors) {
    sched_getaffinity(0, sizeof saved_, &saved_);
    if (processors <= 0) return;
    cpu_set_t limited;
    CPU_ZERO(&limited);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < processors; ++cpu) {
      if (CPU_ISSET(cpu, &saved_)) {
        CPU_SET(cpu, &limited);
        ++taken;
      }
    }
    sched_setaffinity(0, sizeof limited, &limited);
  }
  ~ProcessorLimit() { sched_setaffinity(0, sizeof saved_, &saved_); }
  ProcessorLimit(const ProcessorLimit&) = delete;
  ProcessorLimit& operator=(const ProcessorLimit&) = delete;

 private:
  cpu_set_t saved_;
};

// A ramp in every colour plane, so that glue modes see a varied source.
inline EngineDocument rampDocument(int32_t width, int32_t height, int16_t mode) {
  EngineDocument document = makeDocument(width, height, mode);
  const double full = document.depth == 8 ? 255.0 : document.depth == 16 ? 32768.0 : 1.0;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      for (int p = 0; p < document.colourPlanes; ++p)
        writeDocumentSample(document, x, y, p, full * double((x * (p + 1) + y) % 97) / 96.0);
  return document;
}

}  // namespace corvantix::hosts
