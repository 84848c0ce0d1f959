// Ten whole filter runs of the real plug-in in one process, each replaying what the one before
// recorded, as an editor repeating a filter does. The host-kept memory must come back to the
// same counts after every run; in the ASan build LeakSanitizer checks the rest at exit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hosts/engine/Engine.h"

namespace corvantix::hosts {

namespace {

TEST(RepeatedRuns, TenRunsLeaveTheHostsMemoryAsTheFirstLeftIt) {
  const std::filesystem::path cache =
      std::filesystem::temp_directory_path() / ("corvantix-leaks-" + std::to_string(::getpid()));
  std::filesystem::remove_all(cache);
  std::filesystem::create_directories(cache);
  ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  const char* path = std::getenv("CORVANTIX_PLUGIN");
  ASSERT_NE(path, nullptr) << "CORVANTIX_PLUGIN names the plug-in under test";
  std::string error;
  std::unique_ptr<Engine> engine = openEngine(path, error);
  ASSERT_NE(engine, nullptr) << error;
  engine->controls.playInfo = kPiPlayDontDisplay;
  const EngineDocument blank = makeDocument(48, 32, kPiModeRgb);

  int32_t handlesAfterFirst = -1;
  for (int run = 0; run < 10; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    engine->document = blank;
    engine->selectorsCalled.clear();
    ASSERT_EQ(engineRun(*engine, true), kPiNoError);
    EXPECT_EQ(engine->selectorsCalled.back(), kPiSelectorFinish);
    EXPECT_NE(engine->document.pixels, blank.pixels) << "the filter painted nothing";
    // The Parameters handle (and the Data handle, if kept) outlive a run; nothing else does.
    if (run == 0) handlesAfterFirst = engine->counters.liveHandles;
    EXPECT_EQ(engine->counters.liveHandles, handlesAfterFirst);
    EXPECT_EQ(engine->counters.liveBuffers, 0);
    EXPECT_EQ(engine->counters.unknownHandleUses, 0);
    const std::optional<Descriptor> recorded = engineDescriptor(*engine);
    ASSERT_TRUE(recorded.has_value()) << "Finish recorded no parameters";
    setEngineDescriptor(*engine, *recorded);
  }
  EXPECT_GT(handlesAfterFirst, 0);
  // Unloading right after a run: no worker of the plug-in may still be in its code.
  engine.reset();
  std::filesystem::remove_all(cache);
}

int32_t threadsOfThisProcess() {
  int32_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// The plug-in keeps its render workers between runs; unloading it must end them (threads left in
// an unloaded library would run code that is gone), and loading it again must start them anew.
TEST(RepeatedRuns, UnloadingEndsThePluginsWorkersAndAReloadedPluginRendersTheSame) {
  const char* path = std::getenv("CORVANTIX_PLUGIN");
  ASSERT_NE(path, nullptr) << "CORVANTIX_PLUGIN names the plug-in under test";
  // A sanitizer's runtime starts a thread of its own with the process's first thread.
  std::thread([] {}).join();
  const int32_t threadsBefore = threadsOfThisProcess();
  EngineDocument source = makeDocument(640, 384, kPiModeRgb);  // 15 tasks
  for (size_t i = 0; i < source.pixels.size(); ++i) source.pixels[i] = uint8_t(i * 7);
  std::vector<uint8_t> firstPicture;
  std::optional<Descriptor> settings;  // the first run's, replayed by every later one
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE("load " + std::to_string(load + 1));
    std::string error;
    std::unique_ptr<Engine> engine = openEngine(path, error);
    ASSERT_NE(engine, nullptr) << error;
    engine->controls.playInfo = kPiPlayDontDisplay;
    for (int run = 0; run < 2; ++run) {
      engine->document = source;
      if (settings) setEngineDescriptor(*engine, *settings);
      ASSERT_EQ(engineRun(*engine, true), kPiNoError);
      if (!settings) settings = engineDescriptor(*engine);
      ASSERT_TRUE(settings.has_value());
      if (firstPicture.empty()) firstPicture = engine->document.pixels;
      EXPECT_EQ(engine->document.pixels, firstPicture);
      EXPECT_GT(threadsOfThisProcess(), threadsBefore) << "no worker is kept between runs";
    }
    engine.reset();
    EXPECT_EQ(threadsOfThisProcess(), threadsBefore);
  }
}

}  // namespace

}  // namespace corvantix::hosts
