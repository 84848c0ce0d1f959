// Without a display the About request and the refusal behave as they always did: the About
// request does nothing, the refusal goes to standard error, and Qt says nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "support/RunWithoutDisplay.h"

namespace corvantix::dialog {
namespace {

constexpr const char* kNoDisplays[] = {"", "DISPLAY=:99", "DISPLAY=:99 QT_QPA_PLATFORM=xcb"};

struct ProbeCase {
  const char* command;
  int status;
  const char* out;
  const char* err;
};

TEST(NoDisplay, TheAboutRequestAndTheRefusalBehaveAsWithoutDialogs) {
  std::string about = std::getenv("CORVANTIX_BIN");
  about += "/corvantix about --plugin ";
  about += std::getenv("CORVANTIX_PLUGIN");
  const std::string aboutWithDialog = about + " --dialog";
  const ProbeCase cases[] = {
      {PHASE_PROBE " about", 0, "0\n", ""},
      {PHASE_PROBE " refusal", 0, "1\n",
       "Corvantix: Plug-in error: The filter cannot run because your paint program does not support enough of the "
       "Photoshop 3.0 plug-in standard.\n"},
  };
  for (const char* assignments : kNoDisplays) {
    for (const ProbeCase& c : cases) {
      const ChildOutcome outcome = runWithoutDisplay(assignments, c.command);
      EXPECT_EQ(outcome.status, c.status) << assignments << " " << c.command;
      EXPECT_EQ(outcome.out, c.out) << assignments << " " << c.command;
      EXPECT_EQ(outcome.err, c.err) << assignments << " " << c.command;
    }
    // The command line's About box: only the text, exit code as without --dialog.
    const ChildOutcome plain = runWithoutDisplay(assignments, about);
    const ChildOutcome withDialog = runWithoutDisplay(assignments, aboutWithDialog);
    EXPECT_EQ(withDialog.status, 0) << assignments;
    EXPECT_EQ(withDialog.out, plain.out) << assignments;
    EXPECT_EQ(withDialog.out.substr(0, 24), "name:     Corvantix...\nc") << assignments;
    EXPECT_EQ(withDialog.err, "") << assignments;
  }
}

}  // namespace
}  // namespace corvantix::dialog
