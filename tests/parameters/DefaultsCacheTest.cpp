// The defaults probe's answer kept for the plug-in file: taken while the file is unchanged,
// learnt anew once it changes, and never taken from a folder others could plant it in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "hosts/parameters/DefaultsProbe.h"

namespace corvantix::hosts {

namespace {

namespace fs = std::filesystem;

// Flattens the values to one line each, so that two probes compare with a plain ==. The integer
// comes third with a space on either side, which is what a search for " 12345 " relies on.
std::string text(const Descriptor& values) {
  std::ostringstream out;
  for (const DescriptorValue& v : values)
    out << v.key << ' ' << v.type << ' ' << v.integer << ' ' << v.number << ' ' << v.enumValue << '\n';
  return out.str();
}

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class DefaultsCacheTest : public ::testing::Test {
 protected:
  // The plug-in is copied into the work folder because a test moves the file's modification time,
  // which must not happen to the one under test.
  void SetUp() override {
    const char* plugin = std::getenv("CORVANTIX_PLUGIN");
    ASSERT_TRUE(plugin);
    work_ = fs::temp_directory_path() / ("defaults-cache-" + std::to_string(::getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_);
    plugin_ = work_ / "corvantix.so";
    fs::copy_file(plugin, plugin_);
    ::setenv("XDG_CACHE_HOME", (work_ / "cache").c_str(), 1);
  }
  void TearDown() override {
    // A test may have opened this folder to everyone; the owner's own rights are put back before
    // the tree is removed.
    fs::permissions(work_ / "cache" / "corvantix", fs::perms::owner_all, fs::perm_options::replace);
    fs::remove_all(work_);
  }

  // Opens a new engine on each call, so an answer can carry over from one probe to the next only
  // through the files on disk.
  std::string probe() {
    std::string error;
    const std::unique_ptr<Engine> engine = openEngine(plugin_, error);
    EXPECT_TRUE(engine) << error;
    Descriptor defaults;
    EXPECT_TRUE(engine && recordDefaults(*engine, defaults, error)) << error;
    return text(defaults);
  }

  // The kept file with the first integer value of the filter's changed to 12345, as if the
  // filter had recorded that.
  void plantChangedAnswer() {
    std::string kept = readAll(cacheFile());
    const std::string integer = " " + std::to_string(kPiTypeInteger) + " ";
    // The search starts at the end of the first line, so nothing within that line can be taken for
    // a value.
    const size_t at = kept.find(integer, kept.find('\n'));
    ASSERT_NE(at, std::string::npos);
    const size_t value = at + integer.size();
    // Replaces the characters up to the next space, whatever their number: a 7 there is one
    // character replaced by five, and the text after it moves along.
    kept.replace(value, kept.find(' ', value) - value, "12345");
    std::ofstream(cacheFile(), std::ios::binary | std::ios::trunc) << kept;
  }

  fs::path cacheFile() const { return work_ / "cache" / "corvantix" / "probed-defaults"; }

  fs::path work_, plugin_;
};

TEST_F(DefaultsCacheTest, TheAnswerIsKeptForTheFileAndLearntAnewWhenTheFileChanges) {
  const std::string learnt = probe();
  // With no values the text would be empty and the comparisons below would hold without proving
  // anything.
  ASSERT_NE(learnt.find(' '), std::string::npos);
  ASSERT_TRUE(fs::is_regular_file(cacheFile()));
  // Equality alone can't tell a kept answer from a new one; the planted 12345 below does.
  EXPECT_EQ(probe(), learnt);

  plantChangedAnswer();
  const std::string planted = probe();
  EXPECT_NE(planted.find(" 12345 "), std::string::npos) << "the kept answer was not used";

  // A new modification time is a new file.
  fs::last_write_time(plugin_, fs::last_write_time(plugin_) + std::chrono::seconds(5));
  // The planted 12345 is still in the kept file at this point, so getting the learnt text back
  // shows that it was passed over.
  EXPECT_EQ(probe(), learnt);
}

TEST_F(DefaultsCacheTest, ADamagedFileOrAFolderOthersCanWriteIsNotBelieved) {
  const std::string learnt = probe();
  const std::string kept = readAll(cacheFile());
  // Each cut is made from the whole text read above, not from what the previous round left: near
  // the start, halfway, and two bytes short of the end.
  for (const size_t cut : {size_t(10), kept.size() / 2, kept.size() - 2}) {
    SCOPED_TRACE(cut);
    std::ofstream(cacheFile(), std::ios::binary | std::ios::trunc) << kept.substr(0, cut);
    EXPECT_EQ(probe(), learnt);
  }
  plantChangedAnswer();
  // The planted number would show in the answer if the file were believed despite the folder being
  // writable by all.
  fs::permissions(work_ / "cache" / "corvantix", fs::perms::all, fs::perm_options::replace);
  EXPECT_EQ(probe(), learnt);
}

}  // namespace

}  // namespace corvantix::hosts
