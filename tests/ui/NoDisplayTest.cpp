// Without a display nothing of Qt starts: every dialog reports that it cannot open, Qt prints
// nothing, and the process lives on. Run as child processes with the environment each case needs.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "hosts/engine/Engine.h"
#include "hosts/imagefiles/ImageFiles.h"
#include "support/RunWithoutDisplay.h"

namespace corvantix::ui {
namespace {

namespace fs = std::filesystem;

// Starts child processes in chosen display environments and checks their exit status and what they
// print, so a Qt that aborts takes down the child and not the tests. Most cases run the probe
// program through the command line built here, in the order it reads its arguments: the library,
// then the mode. The probe prints the dialog's result, 3 when the dialog opened and ended itself
// and -1 when it could not open. The last test runs the command line host instead.
std::string probe(const char* mode) { return std::string(DIALOG_PROBE) + " " + DIALOG_LIBRARY + " " + mode; }

struct EnvironmentCase {
  // Goes unquoted into a shell command line after env, so a space separates two variables and an
  // empty string adds none.
  const char* assignments;
  // The child's whole standard output, with the newline the probe prints last.
  const char* printed;
};

TEST(NoDisplay, EveryDialogCannotOpenAndQtSaysNothing) {
  const EnvironmentCase cases[] = {
      {"", "-1\n"},
      {"DISPLAY=:99", "-1\n"},  // no server there
      {"DISPLAY=:99 QT_QPA_PLATFORM=xcb", "-1\n"},
      {"WAYLAND_DISPLAY=wayland-99", "-1\n"},
      {"QT_QPA_PLATFORM=wayland", "-1\n"},
      {"QT_QPA_PLATFORM=eglfs", "-1\n"},  // a platform that could abort is never started
  };
  for (const EnvironmentCase& c : cases) {
    const ChildOutcome outcome = runWithoutDisplay(c.assignments, probe("run"));
    // The probe ends with 0 even when the dialog could not open, so any other status means that it
    // crashed or could not load the library.
    EXPECT_EQ(outcome.status, 0) << c.assignments << ": " << outcome.err;
    EXPECT_EQ(outcome.out, c.printed) << c.assignments;
    EXPECT_EQ(outcome.err, "") << c.assignments;
  }
}

TEST(NoDisplay, TheOffscreenPlatformAndAListThatEndsWithItOpen) {
  // The list needs its inner quotes, because the line goes through a shell and a bare semicolon
  // would end the command there.
  for (const char* assignments : {"QT_QPA_PLATFORM=offscreen", "'QT_QPA_PLATFORM=wayland;offscreen'"}) {
    const ChildOutcome outcome = runWithoutDisplay(assignments, probe("run"));
    EXPECT_EQ(outcome.status, 0) << assignments << ": " << outcome.err;
    EXPECT_EQ(outcome.out, "3\n") << assignments;
  }
}

TEST(NoDisplay, TheLayerStaysLoadedOnceQtIsInUseAndOpensAgainAfterAReload) {
  ChildOutcome outcome = runWithoutDisplay("QT_QPA_PLATFORM=offscreen", probe("reload"));
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // After closing the library the probe asks for it again without loading it; "kept" means that it
  // was still in memory. The second 3 comes from the dialog run after the reload.
  EXPECT_EQ(outcome.out, "3 kept 3\n");
  // Without a display Qt was never started, and the library may go and come back.
  outcome = runWithoutDisplay("", probe("reload"));
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // Only the two results are checked. The word between them, kept or unloaded, may be either.
  EXPECT_EQ(outcome.out.substr(0, 3), "-1 ");
  EXPECT_EQ(outcome.out.substr(outcome.out.size() - 3), "-1\n");
  EXPECT_EQ(outcome.err, "");
}

TEST(NoDisplay, AHostsOwnApplicationIsUsed) {
  // The probe makes its own QApplication before it loads the library and compares it with the
  // current one after the dialog.
  const ChildOutcome outcome = runWithoutDisplay("QT_QPA_PLATFORM=offscreen", probe("host-application"));
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "3 same-application\n");
}

// A real X server, on a display number it picks itself and tells once it is ready.
TEST(NoDisplay, AnXServerThatAnswersOpensTheDialog) {
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t server = fork();
  if (server == 0) {
    close(ready[0]);
    // The write end stays open across exec, so the server can report its display number on it.
    const std::string fd = std::to_string(ready[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24",
           static_cast<char*>(nullptr));
    // Reached only when exec fails; _exit leaves without running the exit handlers copied from the
    // test process.
    _exit(127);
  }
  // With the parent's copy closed, a server that dies early gives end of file at once instead of a
  // wait until the timeout.
  close(ready[1]);
  std::string number;
  // Reads the number byte by byte up to the newline, waiting at most 10 seconds for each byte.
  pollfd wait{ready[0], POLLIN, 0};
  char c = 0;
  while (poll(&wait, 1, 10000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n') number.push_back(c);
  close(ready[0]);
  const ChildOutcome outcome = number.empty() ? ChildOutcome{} : runWithoutDisplay("DISPLAY=:" + number, probe("run"));
  // The server is stopped and reaped before the first check, since a failing ASSERT returns at
  // once and would leave it running.
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  ASSERT_FALSE(number.empty()) << "Xvfb did not come up";
  EXPECT_EQ(outcome.out, "3\n") << outcome.err;
}

TEST(NoDisplay, TheCommandLineHostsDialogRunStillEndsCancelled) {
  const char* bin = std::getenv("CORVANTIX_BIN");
  const char* plugin = std::getenv("CORVANTIX_PLUGIN");
  ASSERT_TRUE(bin && plugin);
  // The name differs from the folder runWithoutDisplay makes for the same process id. That one is
  // deleted after each run and would take in.png with it before the second case.
  const fs::path folder = fs::temp_directory_path() / ("corvantix-nodisplay-cli-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::string error;
  ASSERT_TRUE(hosts::writeImageFile((folder / "in.png").string(), hosts::makeDocument(4, 4, kPiModeRgb), error))
      << error;
  const struct {
    const char* assignments;
    const char* reason;
  } cases[] = {{"", "DISPLAY is not set"}, {"DISPLAY=:99", "no X server answers at DISPLAY=:99"}};
  for (const auto& [assignments, reason] : cases) {
    const std::string command = std::string(bin) + "/corvantix apply " + (folder / "in.png").string() + " " +
                                (folder / "out.png").string() + " --dialog --plugin " + plugin;
    const ChildOutcome outcome = runWithoutDisplay(assignments, command);
    EXPECT_EQ(outcome.status, 130) << assignments;
    // The whole error output is compared, so a single extra line from Qt would fail the case.
    EXPECT_EQ(outcome.err, std::string("corvantix: the dialog cannot open: there is no display (") + reason +
                               "); nothing was written\n")
        << assignments;
    EXPECT_FALSE(fs::exists(folder / "out.png"));
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace corvantix::ui
