// A test of the in-process plug-in with a cache folder of its own, so that no test finds the
// last settings another left behind.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "composite/InProcessPlugin.h"

namespace corvantix::hosts {

class InProcessPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    cacheFolder = std::filesystem::temp_directory_path() / ("corvantix-" + std::string(test->test_suite_name()) + "-" +
                                                            std::to_string(::getpid()) + "-" + test->name());
    std::filesystem::remove_all(cacheFolder);
    std::filesystem::create_directories(cacheFolder);
    ::setenv("XDG_CACHE_HOME", cacheFolder.c_str(), 1);
    std::string error;
    ASSERT_TRUE(plugin.open(error)) << error;
  }
  void TearDown() override { std::filesystem::remove_all(cacheFolder); }

  std::filesystem::path cacheFolder;
  InProcessPlugin plugin;
};

}  // namespace corvantix::hosts
