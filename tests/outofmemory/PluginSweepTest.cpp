// The real plug-in, loaded by the engine in this process, over whole filter runs in which one
// allocation after another fails: plug-in and host alike, on every thread. Each run must end
// with a clean result, leave the handles unlocked and the run releasable, and a run after it
// must give the picture a run without failures gives, holding no more memory than before.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/RunState.h"
#include "hosts/engine/Engine.h"
#include "hosts/engine/EngineInternals.h"
#include "outofmemory/FailingAllocator.h"

namespace corvantix::hosts {

namespace {

namespace fs = std::filesystem;
using namespace corvantix::testing;

int64_t sweptAllocation = 0;

// A failure that ends the process still names the allocation that caused it.
[[noreturn]] void reportTermination() {
  std::fprintf(stderr, "terminated after failing allocation %lld, asked for at:\n",
               static_cast<long long>(sweptAllocation));
  writeFailureBacktrace(STDERR_FILENO);
  std::abort();
}

int openFileCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// What a run could leave behind in the host and in this process.
struct Held {
  int32_t handles = 0, buffers = 0;
  int64_t allocations = 0;
  int files = 0;
};

// The engine's pool of freed buffers holds whatever sizes the last runs gave back; it goes first.
Held heldNow(Engine& engine) {
  engine.internals->spareBuffers.clear();
  engine.internals->spareBytes = 0;
  return {engine.counters.liveHandles, engine.counters.liveBuffers, liveAllocations(), openFileCount()};
}

void expectHeldAsBefore(const Held& now, const Held& before) {
  EXPECT_EQ(now.handles, before.handles);
  EXPECT_EQ(now.buffers, before.buffers);
  EXPECT_EQ(now.allocations, before.allocations);
  EXPECT_EQ(now.files, before.files);
}

// After Finish the run state in the Data handle holds no memory of the run (the plug-in's own
// heap blocks included, which no counter here sees).
void expectRunReleased(Engine& engine) {
  const std::span<uint8_t> data = engineHandleData(engine, engineDataHandle(engine));
  ASSERT_GE(data.size(), sizeof(RunState));
  RunState run;
  std::memcpy(&run, data.data(), sizeof run);
  EXPECT_EQ(run.workArea.data, nullptr);
  EXPECT_EQ(run.thumbnail.tiles, nullptr);
  EXPECT_EQ(run.render.proxyPixels, nullptr);
}

EngineDocument rampDocument(int32_t width, int32_t height) {
  EngineDocument document = makeDocument(width, height, kPiModeRgb);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      for (int p = 0; p < 3; ++p) writeDocumentSample(document, x, y, p, double((x * (p + 1) + 7 * y) % 256));
  return document;
}

// How the host starts a run: with the descriptor recorded before (a repeated filter, after a
// Parameters call), or with none (`corvantix apply --last`: the plug-in reads its cached settings).
struct RunKind {
  const char* name;
  bool withDescriptor;
  bool parametersWanted;
};
constexpr RunKind kRunKinds[] = {{"cached settings", false, false}, {"recorded parameters", true, true}};

class PluginAllocationSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    cache = fs::temp_directory_path() / ("corvantix-oom-" + std::to_string(::getpid()));
    fs::remove_all(cache);
    fs::create_directories(cache);
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    const char* path = std::getenv("CORVANTIX_PLUGIN");
    ASSERT_NE(path, nullptr) << "CORVANTIX_PLUGIN names the plug-in under test";
    std::string error;
    engine = openEngine(path, error);
    ASSERT_NE(engine, nullptr) << error;
    engine->controls.playInfo = kPiPlayDontDisplay;
  }
  void TearDown() override {
    engine.reset();
    fs::remove_all(cache);
  }

  void prepare(const RunKind& kind) {
    engine->document = source;
    engine->selectorsCalled.clear();
    if (kind.withDescriptor)
      setEngineDescriptor(*engine, recorded);
    else
      clearEngineDescriptor(*engine);
  }
  PiResult run(const RunKind& kind) {
    prepare(kind);
    return engineRun(*engine, kind.parametersWanted);
  }

  // Fails every allocation of a run in turn; returns how many runs failed.
  int64_t sweep(const RunKind& kind, const std::vector<uint8_t>& reference) {
    EXPECT_EQ(run(kind), kPiNoError);
    const Held before = heldNow(*engine);
    int64_t failedRuns = 0;
    // No trace object per allocation: its own memory would count as held.
    for (sweptAllocation = 1;; ++sweptAllocation) {
      engine->counters.servicesOutOfMemory = 0;
      prepare(kind);
      armAllocationFailure(sweptAllocation);
      const PiResult result = engineRun(*engine, kind.parametersWanted);
      disarmAllocationFailure();
      if (!allocationFailureHappened()) {
        EXPECT_EQ(result, kPiNoError);
        break;
      }
      const bool cleanResult = result == kPiNoError || result == kPiOutOfMemory || result == kPiFailedReported;
      EXPECT_TRUE(cleanResult) << "result " << result;
      // Only where the host could not serve may a run that succeeded differ.
      if (result == kPiNoError && engine->counters.servicesOutOfMemory == 0) {
        EXPECT_EQ(engine->document.pixels, reference);
      }
      EXPECT_EQ(engineHandleLockCount(*engine, engineParametersHandle(*engine)), 0);
      EXPECT_EQ(engineHandleLockCount(*engine, engineDataHandle(*engine)), 0);
      if (result != kPiNoError) {
        ++failedRuns;
        // A host may still end the failed run with Finish, or just start the next one.
        if (sweptAllocation % 2 == 1) engineCall(*engine, kPiSelectorFinish);
      }
      EXPECT_EQ(run(kind), kPiNoError);
      EXPECT_EQ(engine->document.pixels, reference);
      expectHeldAsBefore(heldNow(*engine), before);
      expectRunReleased(*engine);
      if (HasFailure()) {
        ADD_FAILURE() << kind.name << ": with allocation " << sweptAllocation
                      << " failing, asked for at the call stack below";
        writeFailureBacktrace(STDERR_FILENO);
        break;
      }
    }
    return failedRuns;
  }

  fs::path cache;
  std::unique_ptr<Engine> engine;
  EngineDocument source = rampDocument(24, 16);
  Descriptor recorded;
};

TEST_F(PluginAllocationSweep, EveryFailedAllocationGivesACleanResultAndAReleasableRun) {
  // Settings other than the defaults, so that the cached and the recorded ones are seen to
  // come back.
  engine->document = source;
  setEngineDescriptor(*engine, {descriptorInteger(piKey("0014"), 7), descriptorInteger(piKey("0013"), 5)});
  ASSERT_EQ(engineRun(*engine, false), kPiNoError);
  const std::vector<uint8_t> reference = engine->document.pixels;
  ASSERT_NE(reference, source.pixels);
  recorded = engineDescriptor(*engine).value_or(Descriptor{});
  for (const RunKind& kind : kRunKinds) {
    ASSERT_EQ(run(kind), kPiNoError) << kind.name;
    ASSERT_EQ(engine->document.pixels, reference) << kind.name << ": the settings did not come back";
  }

  std::set_terminate(reportTermination);
  for (const RunKind& kind : kRunKinds) {
    const auto start = std::chrono::steady_clock::now();
    const int64_t failedRuns = sweep(kind, reference);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%s: %lld allocations of a run, each failed in turn (%lld runs failed) in %.2f s\n", kind.name,
                static_cast<long long>(sweptAllocation - 1), static_cast<long long>(failedRuns), took.count());
    EXPECT_GT(failedRuns, 20) << kind.name << ": the failing allocator did not reach the plug-in";
  }
  std::set_terminate(nullptr);
}

}  // namespace

}  // namespace corvantix::hosts
