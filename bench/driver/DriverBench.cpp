// The sun drawn into a 4000 x 3000 image with the default settings, end to end through the
// entry point with the engine as host: a final render on one processor and on all, in each
// depth, and a preview at fit zoom. Each benchmark runs with a private, empty cache folder of
// its own, so the filter renders its defaults whatever an earlier run (a user's, another
// benchmark's) left behind. Counters:
//   ms_per_MP      wall milliseconds per megapixel of the final render
//   calling_share  CPU time of the host's calling thread (compositing, host traffic, dispatch)
//                  as a share of the wall time
//   host_share     the part of it spent inside the host's advanceState (the engine serving
//                  blocks), timed by the wall clock: a thread-time query is a system call, and
//                  two per request cost more than the requests
//   plugin_share   the rest: the plug-in's own work on the calling thread, of which
//   band_share     the band hooks that take each block's host views,
//   handover_share handing each task to its worker, and outside the calling thread's CPU time
//   copywait_share waiting (idle) while a worker copies a block from or to the host
//   peak_rss_MB    the process's peak resident memory so far (the document itself is doc_MB)
// scripts/bench-render runs this and prints the speed-up.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "image/DispatchTimes.h"
#include "platform/ProcessorCount.h"
#include "render/RenderSun.h"
#include "settings/SettingsRecord.h"
#include "tests/composite/InProcessPlugin.h"

namespace corvantix::hosts {

namespace {

constexpr int32_t kWidth = 4000, kHeight = 3000;

double wallSeconds();

// The engine's advanceState, timed on the calling thread.
PiAdvanceStateProc engineAdvanceState = nullptr;
double hostSeconds = 0;

PiResult timedAdvanceState() {
  const double start = wallSeconds();
  const PiResult result = engineAdvanceState();
  hostSeconds += wallSeconds() - start;
  return result;
}

void timedEntry(int16_t selector, void* hostRecord, intptr_t* dataSlot, int16_t* resultSlot) {
  auto* record = static_cast<FilterRecord*>(hostRecord);
  if (selector != kPiSelectorAbout && record->advanceState && record->advanceState != timedAdvanceState) {
    engineAdvanceState = record->advanceState;
    record->advanceState = timedAdvanceState;
  }
  inProcessEntry(selector, hostRecord, dataSlot, resultSlot);
}

double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double peakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

// A grey ramp, so that the source is not flat.
EngineDocument rampDocument(int16_t imageMode) {
  EngineDocument document = makeDocument(kWidth, kHeight, imageMode);
  const double full = document.depth == 8 ? 255.0 : document.depth == 16 ? 32768.0 : 1.0;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x)
      for (int plane = 0; plane < document.colourPlanes; ++plane)
        writeDocumentSample(document, x, y, plane, full * double(x + y) / double(kWidth + kHeight));
  return document;
}

// A cache folder of the benchmark's own for as long as it runs: the filter renders the default
// settings when its cache holds none.
class PrivateCache {
 public:
  PrivateCache() {
    char folder[] = "/tmp/corvantix-bench-XXXXXX";
    if (::mkdtemp(folder)) path_ = folder;
    if (const char* old = std::getenv("XDG_CACHE_HOME")) saved_ = old;
    ::setenv("XDG_CACHE_HOME", path_.c_str(), 1);
  }
  ~PrivateCache() {
    if (saved_)
      ::setenv("XDG_CACHE_HOME", saved_->c_str(), 1);
    else
      ::unsetenv("XDG_CACHE_HOME");
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  PrivateCache(const PrivateCache&) = delete;
  PrivateCache& operator=(const PrivateCache&) = delete;

 private:
  std::string path_;
  std::optional<std::string> saved_;
};

constexpr const char* kSettingsLabel = "default settings, private empty cache";

bool openPlugin(InProcessPlugin& plugin, benchmark::State& state) {
  ::setenv("CORVANTIX_PLUGIN", CORVANTIX_PLUGIN_FILE, 0);
  std::string error;
  if (!plugin.open(error)) {
    state.SkipWithError(error.c_str());
    return false;
  }
  return true;
}

// Arguments: image mode, processors (0: all).
void BM_FinalRender(benchmark::State& state) {
  const PrivateCache cache;
  state.SetLabel(kSettingsLabel);
  InProcessPlugin plugin;
  if (!openPlugin(plugin, state)) return;
  plugin.engine->document = rampDocument(int16_t(state.range(0)));
  plugin.engine->internals->entry = timedEntry;
  const ProcessorLimit limit(int(state.range(1)));
  double wall = 0, calling = 0, band = 0, handOvers = 0, copyWaits = 0;
  hostSeconds = 0;
  for (auto _ : state) {
    const double cpu0 = threadCpuSeconds(), wall0 = wallSeconds();
    const PiResult result = engineRun(*plugin.engine, false);
    calling += threadCpuSeconds() - cpu0;
    wall += wallSeconds() - wall0;
    band += dispatchTimes.bandSeconds;
    handOvers += dispatchTimes.handOverSeconds;
    copyWaits += dispatchTimes.copyWaitSeconds;
    if (result != kPiNoError) state.SkipWithError("the filter run failed");
  }
  const double megapixels = double(kWidth) * kHeight / 1e6;
  const double runs = double(state.iterations());
  state.counters["ms_per_MP"] = wall / runs * 1000.0 / megapixels;
  state.counters["calling_share"] = calling / wall;
  state.counters["host_share"] = hostSeconds / wall;
  state.counters["plugin_share"] = (calling - hostSeconds) / wall;
  state.counters["band_share"] = band / wall;
  state.counters["handover_share"] = handOvers / wall;
  state.counters["copywait_share"] = copyWaits / wall;
  const double documentMegabytes = double(plugin.engine->document.pixels.size()) / (1024.0 * 1024.0);
  state.counters["peak_rss_MB"] = peakResidentMegabytes();
  state.counters["doc_MB"] = documentMegabytes;
  // An upper bound of the plug-in's own memory: everything resident besides the document,
  // the program and the engine included (the peak only grows, so run one depth per process
  // for an exact figure).
  state.counters["beyond_doc_MB"] = peakResidentMegabytes() - documentMegabytes;
  state.counters["processors"] = processorCount();
}

// The preview the dialog shows first: the whole image at fit zoom 8, 500 x 375 preview pixels.
void BM_PreviewFitZoom(benchmark::State& state) {
  const PrivateCache cache;
  state.SetLabel(kSettingsLabel);
  InProcessPlugin plugin;
  if (!openPlugin(plugin, state)) return;
  plugin.engine->document = rampDocument(kPiModeRgb);
  if (engineCall(*plugin.engine, kPiSelectorPrepare) != kPiNoError) return state.SkipWithError("Prepare failed");
  plugin.enter();
  SettingsRecord& settings = plugin.settings();
  const RenderHost host = plugin.host();
  OwnRun own(host.image().filterRect);
  resetDispatcher(processorCount());
  constexpr int32_t kZoom = 8;
  const int32_t width = kWidth / kZoom, height = kHeight / kZoom;
  own.allocatePreview(width, height, 3);
  settings.previewZoom = kZoom;
  engineAdvanceState = plugin.engine->record.advanceState;
  plugin.engine->record.advanceState = timedAdvanceState;
  hostSeconds = 0;
  for (auto _ : state) {
    renderSun(kRenderPreview, settings, own.run, *own.work, host);
    benchmark::DoNotOptimize(own.run.proxyPixels);
  }
  state.counters["host_ms"] = hostSeconds * 1000.0 / double(state.iterations());
  if (plugin.result != kPiNoError) state.SkipWithError("the preview failed");
  state.counters["preview_pixels"] = double(width) * height;
  plugin.leave();
}

}  // namespace

BENCHMARK(BM_FinalRender)
    ->ArgNames({"mode", "processors"})
    ->Args({kPiModeRgb, 1})
    ->Args({kPiModeRgb, 0})
    ->Args({kPiModeRgb48, 0})
    ->Args({kPiModeRgb96, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PreviewFitZoom)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace corvantix::hosts
