#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "hosts/engine/Engine.h"
#include "settings/SettingsRecord.h"

// An engine with the real plug-in loaded, over a small RGB document.
class EntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("CORVANTIX_PLUGIN");
    ASSERT_NE(path, nullptr) << "CORVANTIX_PLUGIN names the plug-in under test";
    std::string error;
    engine = openEngine(path, error);
    ASSERT_NE(engine, nullptr) << error;
    engine->document = makeDocument(40, 30, kPiModeRgb);
    engine->controls.playInfo = kPiPlayDontDisplay;
  }

  PiResult call(int16_t selector) { return engineCall(*engine, selector); }

  // The settings record as the host keeps it in the Parameters handle.
  SettingsRecord* settings() {
    std::span<uint8_t> data = engineHandleData(*engine, engineParametersHandle(*engine));
    if (data.size() < sizeof(SettingsRecord)) return nullptr;
    return reinterpret_cast<SettingsRecord*>(data.data());
  }

  std::unique_ptr<Engine> engine;
};
