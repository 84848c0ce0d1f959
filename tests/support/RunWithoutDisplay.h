// Runs a command line as a child process with no display variables but the given assignments,
// and keeps apart what it printed on standard output and on standard error.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace corvantix {

struct ChildOutcome {
  int status = -1;  // the exit code; -1 when a signal ended it
  std::string out, err;
};

inline std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline ChildOutcome runWithoutDisplay(const std::string& assignments, const std::string& command) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("corvantix-nodisplay-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string line = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR=" + folder.string() +
                           " " + assignments + " " + command + " >" + (folder / "out").string() + " 2>" +
                           (folder / "err").string();
  ChildOutcome outcome;
  const int status = std::system(line.c_str());
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = fileText(folder / "out");
  outcome.err = fileText(folder / "err");
  fs::remove_all(folder);
  return outcome;
}

}  // namespace corvantix
