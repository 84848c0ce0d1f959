// A scripted host behind the job services, and render-band hooks that record what
// the dispatcher made them do. The settings stand for the render driver's: their render mode
// and passes go into every dispatch's parameters.
#pragma once

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "image/Dispatcher.h"
#include "image/DispatcherState.h"
#include "image/JobServices.h"
#include "image/RectHelpers.h"
#include "settings/SettingsRecord.h"

namespace corvantix {

struct FakeHost {
  PiResult result = kPiNoError;
  int abortCalls = 0;
  int abortFromCall = 0;        // the abort test says "cancel" from this call on (0: never)
  size_t requestsAtCancel = 0;  // requests made when the abort test first said "cancel"
  int requestCalls = 0;
  int failRequestAt = 0;      // this request returns -1 (0: none fails)
  int32_t throwingTask = -1;  // this task's body runs out of memory (-1: none)
  std::vector<Rect> requests;
  std::vector<HostSampling> samplings;  // one per request
  HostSampling sampling{1, 0, 0};       // what every render dispatch asks blocks at
  std::vector<std::pair<int32_t, int32_t>> progress;
  std::vector<std::string> texts;
  double clock = 100.3;
  double clockStep = 0.0;
  int allocations = 0, frees = 0;
  int mostGridsHeld = 0;
  int holdFirstCompositeUntil = 0;  // the first composite waits until this many bodies have run
  bool holdReleased = false;        // ... and they did, within ten seconds
  bool refuseBuffers = false;
  int32_t completedLayers = 0;
  int copyMicroseconds = 0;  // how long each block copy of a worker lasts
  SettingsRecord settings{};
};
inline FakeHost host;

// Per-task records, written by each task's own worker only.
struct TaskRecord {
  int32_t gridColumns = 0, gridRows = 0;
  bool gridWasClear = false;
  std::thread::id worker;
  std::atomic<int> copiesIn{0};
  bool renderedAfterCopyIn = false;
  int earlierTasksOfItsThread = 0;  // in this process, whatever the dispatch
  int processorsAllowed = 0;
  int onlyProcessor = -1;  // when it is allowed one
};
inline thread_local int tasksOfThisThread = 0;
inline std::vector<TaskRecord> tasks;
inline std::atomic<int> running{0}, mostRunning{0}, bodiesRun{0};
inline std::vector<int32_t> coverage;  // composites per pixel of the job rectangle
inline Rect coverageRect{};
inline int composites = 0;
inline bool compositedOnlyOnCallingThread = true;
inline std::thread::id callingThread;
// Block copies from the host, on a worker or the calling thread, while nothing is requested.
inline std::atomic<bool> copying{false};
inline std::atomic<int> requestsDuringCopies{0};

inline void fakeCopyIn(Job& job) {
  copying = true;
  std::this_thread::sleep_for(std::chrono::microseconds(host.copyMicroseconds));
  ++tasks[size_t(job.layout.taskIndex)].copiesIn;
  copying = false;
}

inline void fakeBody(Job& job) {
  if (job.layout.taskIndex == host.throwingTask) throw std::bad_alloc();
  const int now = ++running;
  for (int seen = mostRunning; now > seen && !mostRunning.compare_exchange_weak(seen, now);) {
  }
  TaskRecord& record = tasks[size_t(job.layout.taskIndex)];
  record.worker = std::this_thread::get_id();
  record.renderedAfterCopyIn = record.copiesIn == 1;
  record.earlierTasksOfItsThread = tasksOfThisThread++;
  cpu_set_t allowed;
  record.processorsAllowed = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : -1;
  for (int c = 0; record.processorsAllowed == 1 && c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &allowed)) record.onlyProcessor = c;
  record.gridColumns = job.grid.columns;
  record.gridRows = job.grid.rows;
  record.gridWasClear = true;
  const int32_t cells = job.grid.columns * job.grid.rows;
  const auto* bytes = reinterpret_cast<const uint8_t*>(job.grid.cells);
  for (size_t i = 0; i < size_t(cells) * sizeof(ScratchCell); ++i)
    if (bytes[i] != 0) record.gridWasClear = false;
  for (int32_t y = -1; y <= rectHeight(job.layout.block); ++y)
    for (int32_t x = -1; x <= rectWidth(job.layout.block); ++x)
      scratchCell(job.grid, x, y).rim.rimWeight = job.layout.taskIndex + 1;
  --running;
  ++bodiesRun;
}

inline void holdFirstComposite() {
  if (host.holdFirstCompositeUntil == 0 || composites != 1) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (bodiesRun < host.holdFirstCompositeUntil && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  host.holdReleased = bodiesRun >= host.holdFirstCompositeUntil;
}

inline void fakeComposite(Job& job) {
  ++composites;
  holdFirstComposite();
  if (std::this_thread::get_id() != callingThread) compositedOnlyOnCallingThread = false;
  const Rect block = jobImageBlock(job);
  for (int32_t y = block.top; y < block.bottom; ++y)
    for (int32_t x = block.left; x < block.right; ++x) {
      const ScratchCell& cell = scratchCell(job.grid, x - block.left, y - block.top);
      if (cell.rim.rimWeight != job.layout.taskIndex + 1) continue;  // counts as not composited
      ++coverage[size_t((y - coverageRect.top) * rectWidth(coverageRect) + (x - coverageRect.left))];
    }
}

class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = FakeHost{};
    host.settings.renderMode = kRenderFinal;
    host.settings.passCount = 1;
    host.settings.passNumber = 0;
    services = JobServices{};
    services.abortRequested = [] {
      const bool cancel = host.abortFromCall > 0 && ++host.abortCalls >= host.abortFromCall;
      if (cancel && host.abortCalls == host.abortFromCall) host.requestsAtCancel = host.requests.size();
      return cancel;
    };
    services.reportProgress = [](int32_t done, int32_t total) { host.progress.emplace_back(done, total); };
    services.getResult = [] { return host.result; };
    services.setResult = [](PiResult r) { host.result = r; };
    services.requestBlock = [](const Rect& block, const HostSampling& sampling) -> PiResult {
      if (copying) ++requestsDuringCopies;
      host.requests.push_back(block);
      host.samplings.push_back(sampling);
      return ++host.requestCalls == host.failRequestAt ? PiResult(-1) : kPiNoError;
    };
    services.allocateBuffer = [](int32_t bytes, PiBufferId* id) -> void* {
      if (host.refuseBuffers) return nullptr;
      ++host.allocations;
      host.mostGridsHeld = std::max(host.mostGridsHeld, host.allocations - host.frees);
      void* memory = std::malloc(size_t(bytes));
      std::memset(memory, 0xab, size_t(bytes));
      *id = static_cast<PiBufferId>(memory);
      return memory;
    };
    services.freeBuffer = [](PiBufferId id) {
      ++host.frees;
      std::free(id);
    };
    services.showProgressText = [](const char* text) { host.texts.emplace_back(text); };
    services.completedLayers = &host.completedLayers;
    services.now = [] {
      const double now = host.clock;
      host.clock += host.clockStep;
      return now;
    };
    callingThread = std::this_thread::get_id();
    composites = 0;
    compositedOnlyOnCallingThread = true;
    running = 0;
    mostRunning = 0;
    bodiesRun = 0;
    requestsDuringCopies = 0;
    resetDispatcher(4);
  }
  void TearDown() override { resetDispatcher(-1); }

  // A render dispatch over the rectangle with the recording hooks.
  PiResult renderBands(const Rect& jobRect) {
    coverageRect = jobRect;
    coverage.assign(size_t(rectWidth(jobRect)) * size_t(rectHeight(jobRect)), 0);
    tasks = std::vector<TaskRecord>(size_t(makeTaskLayout(jobRect).taskCount));
    JobParameters parameters{};
    parameters.jobRect = jobRect;
    parameters.copyInBand = fakeCopyIn;
    parameters.renderBand = fakeBody;
    parameters.compositeBand = fakeComposite;
    parameters.renderMode = host.settings.renderMode;
    parameters.sampling = host.sampling;
    parameters.passCount = host.settings.passCount;
    parameters.passNumber = host.settings.passNumber;
    return RunJobs(kJobRenderBand, parameters, services);
  }

  JobServices services{};

  static int pixelsCompositedOnce() {
    int n = 0;
    for (int32_t c : coverage) n += c == 1;
    return n;
  }
};

}  // namespace corvantix
