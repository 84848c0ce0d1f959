// Runs the corvantix program as a user does, in a scratch folder with a cache folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace corvantix {

namespace cli_test {

namespace fs = std::filesystem;

struct Outcome {
  int code = -1;
  std::string out, err;
};

inline std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string quote(const std::string& text) { return "'" + text + "'"; }

class CliFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* plugin = std::getenv("CORVANTIX_PLUGIN");
    ASSERT_TRUE(plugin) << "CORVANTIX_PLUGIN must be set";
    pluginPath = plugin;
    const char* bin = std::getenv("CORVANTIX_BIN");
    program = (bin ? fs::path(bin) : pluginPath.parent_path()) / "corvantix";
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    scratch = fs::temp_directory_path() /
              ("corvantix-cli-" + std::to_string(getpid()) + "-" + test->test_suite_name() + "-" + test->name());
    fs::remove_all(scratch);
    fs::create_directories(scratch / "work");
    // Tests that count filter runs count the defaults probe: none starts with an earlier test's
    // kept answer.
    if (const char* cache = std::getenv("XDG_CACHE_HOME"))
      fs::remove(fs::path(cache) / "corvantix" / "probed-defaults");
  }
  void TearDown() override { fs::remove_all(scratch); }

  // Runs the program in scratch/work with these arguments; `environment` is prefixed as
  // VAR=value words. CORVANTIX_PLUGIN is removed from the inherited environment and the cache
  // folder is the test's own.
  Outcome run(const std::string& arguments, const std::string& environment = "",
              const fs::path& executable = {}) const {
    const fs::path out = scratch / "out", err = scratch / "err";
    const std::string command = "cd " + quote(work().string()) +
                                " && env -u CORVANTIX_PLUGIN XDG_CACHE_HOME=" + quote((scratch / "cache").string()) +
                                " " + environment + " " + quote((executable.empty() ? program : executable).string()) +
                                " " + arguments + " >" + quote(out.string()) + " 2>" + quote(err.string());
    const int status = std::system(command.c_str());
    Outcome outcome;
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = slurp(out);
    outcome.err = slurp(err);
    return outcome;
  }
  std::string withPlugin() const { return "--plugin " + quote(pluginPath.string()); }
  fs::path work() const { return scratch / "work"; }

  // Names in the work folder, to show that nothing (not even a temporary file) was left.
  std::vector<std::string> workFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Starts the program in the work folder with the test's environment and these extra
  // variables, standard error into scratch/err; for a test that signals or waits for it.
  pid_t spawn(std::vector<std::string> arguments, const std::vector<std::string>& variables) const {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable)
      if (std::string(*variable).rfind("CORVANTIX_PLUGIN=", 0) != 0) environment.push_back(*variable);
    environment.push_back("XDG_CACHE_HOME=" + (scratch / "cache").string());
    environment.insert(environment.end(), variables.begin(), variables.end());
    arguments.insert(arguments.begin(), program.string());
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    for (std::string& variable : environment) envp.push_back(variable.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const std::string errors = (scratch / "err").string();
    const pid_t child = fork();
    if (child == 0) {
      const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err < 0 || ::dup2(err, STDERR_FILENO) < 0 || ::chdir(work().c_str()) != 0) _exit(99);
      ::execve(argv[0], argv.data(), envp.data());
      _exit(98);
    }
    return child;
  }

  fs::path program, pluginPath, scratch;
};

}  // namespace cli_test

}  // namespace corvantix
