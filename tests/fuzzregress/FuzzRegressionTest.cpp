// Replays fuzz/regressions/<target>/* through the target's entry function. An entry aborts with
// a message when an invariant breaks; the sanitizer builds catch memory and undefined-behaviour
// faults just as the fuzzer did.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/entries/FuzzTargets.h"

namespace corvantix::hosts {

namespace {

namespace fs = std::filesystem;

const fs::path kRegressions = CORVANTIX_FUZZ_REGRESSIONS;

std::vector<uint8_t> fileBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The folders of stored findings; one that names no target is reported by the test below.
std::vector<std::string> regressionFolders() {
  std::vector<std::string> names;
  if (!fs::is_directory(kRegressions)) return names;
  for (const fs::directory_entry& entry : fs::directory_iterator(kRegressions))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  return names;
}

TEST(FuzzRegressions, EveryFolderNamesATarget) {
  for (const std::string& name : regressionFolders())
    EXPECT_NE(findFuzzTarget(name), nullptr) << "fuzz/regressions/" << name << " names no fuzz target";
}

class FuzzRegression : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzRegression, StoredFindingsReplayCleanly) {
  const FuzzTarget* target = findFuzzTarget(GetParam());
  ASSERT_NE(target, nullptr) << "no fuzz target named " << GetParam();
  for (const fs::directory_entry& entry : fs::directory_iterator(kRegressions / GetParam())) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    const std::vector<uint8_t> bytes = fileBytes(entry.path());
    ASSERT_EQ(bytes.size(), entry.file_size());
    target->run(bytes);
  }
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FuzzRegression);
INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegression, ::testing::ValuesIn(regressionFolders()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace

}  // namespace corvantix::hosts
