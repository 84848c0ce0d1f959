// The corvantix program with a preloaded allocator that fails its n-th allocation after main
// starts, for every n of a whole command, host and plug-in alike. Every run must exit 0 with
// the outputs of a run without failures, or 1 with the one message that memory ran out and
// nothing written: no output, no temporary file, no leak (the sanitizer build checks at exit).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hosts/imagefiles/ImageFiles.h"

namespace corvantix::hosts {

namespace {

namespace fs = std::filesystem;

const fs::path kShim = ALLOCATION_FAILURE_SHIM;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every file under a folder by its relative path, with its contents.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    files[fs::relative(entry.path(), folder).string()] = entry.is_regular_file() ? slurp(entry.path()) : "(folder)";
  return files;
}

struct Command {
  const char* name;
  // Run in the work folder beside in.png, in2.png, act.json and presets/ (three settings files).
  std::vector<std::string> arguments;
  // A batch keeps the pictures it finished before memory ran out; other commands write nothing.
  bool keepsFinished = false;
};

const Command kCommands[] = {
    {"apply with the cached settings", {"apply", "in.png", "out.png", "--last"}},
    {"apply an action with --set and --record",
     {"apply", "in.png", "out.tif", "--action", "act.json", "--set", "glue=screen", "--record", "out.json"}},
    {"a batch of two", {"apply", "in.png", "in2.png", "--out-dir", "batch", "--set", "glue=screen"}, true},
    {"a catalog", {"catalog", "presets", "page.html"}},
};

struct RunOutcome {
  int64_t failAt = 0;
  int exitCode = -1;  // -1: ended by a signal
  int64_t allocations = -1;
  bool failed = false;  // the allocation that was to fail was reached
  std::string err, backtrace;
  std::map<std::string, std::string> work, temporary;
};

class CliAllocationSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("CORVANTIX_BIN");
    ASSERT_NE(bin, nullptr) << "CORVANTIX_BIN names the folder of the corvantix program";
    program = fs::path(bin) / "corvantix";
    root = fs::temp_directory_path() / ("corvantix-cli-oom-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "inputs" / "work");
    EngineDocument picture = makeDocument(12, 8, kPiModeRgb);
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 12; ++x)
        for (int plane = 0; plane < 3; ++plane)
          writeDocumentSample(picture, x, y, plane, (x * 40 + y * 7 + plane) % 256);
    std::string error;
    ASSERT_TRUE(writeImageFile((root / "inputs" / "work" / "in.png").string(), picture, error)) << error;
    writeDocumentSample(picture, 3, 2, 1, 17);
    ASSERT_TRUE(writeImageFile((root / "inputs" / "work" / "in2.png").string(), picture, error)) << error;
    fs::create_directory(root / "inputs" / "work" / "presets");
    for (const char* name : {"dawn.r4u", "noon.r4u", "dusk.r4u"})
      std::ofstream(root / "inputs" / "work" / "presets" / name) << "";
    // The action file and the cached settings of a run before, with settings of their own.
    const RunOutcome first =
        run(root / "first", 0, {"apply", "in.png", "first.png", "--set", "sun radius=9", "--record", "act.json"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    fs::copy_file(root / "first" / "work" / "act.json", root / "inputs" / "work" / "act.json");
    fs::copy(root / "first" / "cache", root / "inputs" / "cache", fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(root); }

  // One run in a folder of its own: work/ (the inputs, the outputs), cache/, tmp/.
  RunOutcome run(const fs::path& folder, int64_t failAt, const std::vector<std::string>& arguments) const {
    fs::create_directories(folder);
    fs::copy(root / "inputs", folder, fs::copy_options::recursive);
    fs::create_directories(folder / "tmp");
    fs::create_directories(folder / "cache");

    std::vector<std::string> words = {program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
      const std::string text = *variable;
      const std::string name = text.substr(0, text.find('='));
      if (name != "TMPDIR" && name != "XDG_CACHE_HOME" && name != "CORVANTIX_PLUGIN" && name != "LD_PRELOAD" &&
          name != "ASAN_OPTIONS")
        environment.push_back(text);
    }
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The sanitizer runtime insists on coming first among the libraries; the allocator must.
    environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                          "verify_asan_link_order=0");
    environment.push_back("LD_PRELOAD=" + kShim.string());
    environment.push_back("CORVANTIX_FAIL_ALLOCATION=" + std::to_string(failAt));
    environment.push_back("CORVANTIX_ALLOCATION_REPORT=" + (folder / "report").string());
    environment.push_back("CORVANTIX_ALLOCATION_BACKTRACE=" + (folder / "backtrace").string());
    environment.push_back("TMPDIR=" + (folder / "tmp").string());
    environment.push_back("XDG_CACHE_HOME=" + (folder / "cache").string());
    std::vector<char*> argv, envp;
    for (std::string& word : words) argv.push_back(word.data());
    for (std::string& variable : environment) envp.push_back(variable.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const std::string work = (folder / "work").string(), err = (folder / "err").string();

    // Spawned, not forked: copying this process's page tables (a sanitizer's shadow memory
    // among them) for every run took most of the sweep's time.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, work.c_str());
    pid_t child = -1;
    const bool spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    RunOutcome outcome;
    outcome.failAt = failAt;
    if (spawned && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    std::istringstream report(slurp(folder / "report"));
    int failed = 0;
    report >> outcome.allocations >> failed;
    outcome.failed = failed != 0;
    outcome.err = slurp(folder / "err");
    outcome.backtrace = slurp(folder / "backtrace");
    outcome.work = filesIn(folder / "work");
    outcome.temporary = filesIn(folder / "tmp");
    return outcome;
  }

  fs::path program, root;
};

std::string describe(const RunOutcome& outcome) {
  return "with allocation " + std::to_string(outcome.failAt) + " failing: exit " + std::to_string(outcome.exitCode) +
         "\n" + outcome.err + "the allocation was asked for at:\n" + outcome.backtrace;
}

TEST_F(CliAllocationSweep, EveryFailedAllocationEndsCleanlyWithNothingWritten) {
  const unsigned parallel = std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
  for (const Command& command : kCommands) {
    const RunOutcome reference = run(root / "reference", 0, command.arguments);
    ASSERT_EQ(reference.exitCode, 0) << command.name << ": " << reference.err;
    ASSERT_GT(reference.allocations, 100) << command.name << ": the allocator was not preloaded";
    const std::map<std::string, std::string> inputs = filesIn(root / "inputs" / "work"), expected = reference.work;
    ASSERT_GT(expected.size(), inputs.size()) << command.name << ": the reference run wrote nothing";
    fs::remove_all(root / "reference");

    // Threads may make a run's count differ a little from the reference's; a few more cover it.
    const int64_t last = reference.allocations + 8;
    std::vector<RunOutcome> outcomes(static_cast<size_t>(last));
    std::atomic<int64_t> next{1};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < parallel; ++w)
      workers.emplace_back([&] {
        for (int64_t n = next++; n <= last; n = next++) {
          const fs::path folder = root / ("run-" + std::to_string(n));
          outcomes[size_t(n - 1)] = run(folder, n, command.arguments);
          fs::remove_all(folder);
        }
      });
    for (std::thread& worker : workers) worker.join();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

    int64_t outOfMemory = 0;
    for (const RunOutcome& outcome : outcomes) {
      const std::string what = std::string(command.name) + ", " + describe(outcome);
      EXPECT_TRUE(outcome.temporary.empty()) << what;
      if (outcome.exitCode == 1) {
        ++outOfMemory;
        EXPECT_TRUE(outcome.failed) << what;
        // A batch names its pictures as it goes; the message that ends it comes last.
        const size_t lastLine = command.keepsFinished ? outcome.err.rfind('\n', outcome.err.size() - 2) + 1 : 0;
        EXPECT_EQ(outcome.err.compare(lastLine, 31, "corvantix: out of memory while "), 0) << what;
        if (command.keepsFinished) {
          for (const auto& [name, contents] : outcome.work)
            EXPECT_TRUE(expected.count(name) && expected.at(name) == contents) << what << name << " is not finished";
          for (const auto& [name, contents] : inputs) EXPECT_EQ(outcome.work.count(name), 1u) << what << name;
        } else {
          EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << what;
          EXPECT_TRUE(outcome.work == inputs) << what << "something was written";
        }
      } else {
        EXPECT_EQ(outcome.exitCode, 0) << what;
        EXPECT_TRUE(outcome.work == expected) << what << "the outputs differ from a run without failures";
      }
    }
    std::printf("%s: %lld allocations, %lld runs (%lld ran out of memory) in %.1f s on %u processes\n", command.name,
                static_cast<long long>(reference.allocations), static_cast<long long>(last),
                static_cast<long long>(outOfMemory), took.count(), parallel);
    EXPECT_GT(outOfMemory, reference.allocations / 2) << command.name;
  }
}

}  // namespace

}  // namespace corvantix::hosts
