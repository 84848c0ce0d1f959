#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "hosts/engine/Engine.h"
#include "settings/SettingsRecord.h"

namespace corvantix::hosts {

// An engine with the real plug-in loaded, over a small RGB document, with a cache folder of
// its own so that no other test's cached settings leak in.
class EntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    cacheFolder =
        std::filesystem::temp_directory_path() / ("corvantix-entry-" + std::to_string(::getpid()) + "-" + test->name());
    std::filesystem::remove_all(cacheFolder);
    std::filesystem::create_directories(cacheFolder);
    ::setenv("XDG_CACHE_HOME", cacheFolder.c_str(), 1);
    const char* path = std::getenv("CORVANTIX_PLUGIN");
    ASSERT_NE(path, nullptr) << "CORVANTIX_PLUGIN names the plug-in under test";
    std::string error;
    engine = openEngine(path, error);
    ASSERT_NE(engine, nullptr) << error;
    engine->document = makeDocument(40, 30, kPiModeRgb);
    engine->controls.playInfo = kPiPlayDontDisplay;
  }

  // A host always ends a run with Finish, which gives the run's memory back.
  void TearDown() override {
    if (engine && engineDataHandle(*engine)) call(kPiSelectorFinish);
    std::filesystem::remove_all(cacheFolder);
  }

  PiResult call(int16_t selector) { return engineCall(*engine, selector); }

  // The settings record as the host keeps it in the Parameters handle.
  SettingsRecord* settings() {
    std::span<uint8_t> data = engineHandleData(*engine, engineParametersHandle(*engine));
    if (data.size() < sizeof(SettingsRecord)) return nullptr;
    return reinterpret_cast<SettingsRecord*>(data.data());
  }

  std::filesystem::path cacheFolder;
  std::unique_ptr<Engine> engine;
};

}  // namespace corvantix::hosts
