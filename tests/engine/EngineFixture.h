#pragma once

#include <gtest/gtest.h>

#include "hosts/engine/Engine.h"

namespace corvantix::hosts {

// An engine on the probe filter (tests/engine/ProbePlugin.cpp).
class ProbeEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    engine = openEngine(PROBE_PLUGIN, error);
    ASSERT_TRUE(engine) << error;
  }
  std::unique_ptr<Engine> engine;
};

}  // namespace corvantix::hosts
