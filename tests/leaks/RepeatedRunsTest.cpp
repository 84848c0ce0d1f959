// Ten whole filter runs of the real plug-in in one process, each replaying what the one before
// recorded, as an editor repeating a filter does. The host-kept memory must come back to the
// same counts after every run; in the ASan build LeakSanitizer checks the rest at exit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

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

}  // namespace

}  // namespace corvantix::hosts
