// Start's dialog steps: the undo step before the dialog, the flags the dialog sees, what is
// accepted, and what a cancel leaves.
#include <filesystem>

#include "host/RunState.h"
#include "settings/SettingsHistory.h"
#include "tests/dialog/MainDialogFixture.h"

namespace corvantix::dialog {
namespace {

namespace fs = std::filesystem;

TEST_F(MainDialogTest, StartSavesAnUndoStepAndMarksTheDialogOpenBeforeItRuns) {
  // Removed first, so that finding the file while the dialog is open proves that this run wrote
  // it.
  fs::remove(tempFilePath("Corvantix undo 1"));
  EXPECT_EQ(runDialog({[](ui::Dialog& dialog) {
              RunState& run = *callContext.runState;
              EXPECT_EQ(run.dialogOpen, 1);
              EXPECT_EQ(run.firstStart, 1) << "cleared only once the dialog has run";
              const UndoRing& undo = workAreaOf(run)->undo;
              EXPECT_EQ(undo.undoIndex, 1);
              EXPECT_TRUE(undo.slots[1].valid);
              EXPECT_TRUE(undo.slots[1].savedToFile);
              EXPECT_TRUE(fs::exists(tempFilePath("Corvantix undo 1")));
              EXPECT_EQ(runState(SessionOf(dialog)).window, &dialog);
              click(dialog, kOkId);
            }}),
            kPiNoError);
  // The state must not keep pointing at the dialog once it has closed.
  EXPECT_EQ(dialogState->window, nullptr);
}

TEST_F(MainDialogTest, OnlyTheEndCodeOfOkCountsAsAccepted) {
  // The codes 1 and -1 are neither button's id; they stand for other ways a dialog may end and
  // must count as a cancel.
  const struct {
    int code;
    PiResult result;
  } cases[] = {{kOkId, kPiNoError}, {kCancelId, kPiUserCancelled}, {1, kPiUserCancelled}, {-1, kPiUserCancelled}};
  for (const auto& c : cases) {
    // An accepted run changes the picture and writes the cached settings, so both are put back
    // before each case; otherwise a cancelled case would find what the accepted one left.
    plugin.engine->document = hosts::rampDocument(40, 30, kPiModeRgb);
    const std::vector<uint8_t> before = plugin.engine->document.pixels;
    fs::remove(tempFilePath("Corvantix cached settings D"));
    EXPECT_EQ(runDialog({[&](ui::Dialog& dialog) { ui::endDialog(dialog, c.code); }}), c.result) << c.code;
    // Picture and cache must change exactly when the result is kPiNoError, so both directions are
    // checked in one comparison.
    EXPECT_EQ(plugin.engine->document.pixels != before, c.result == kPiNoError) << c.code << ": the picture";
    EXPECT_EQ(fs::exists(tempFilePath("Corvantix cached settings D")), c.result == kPiNoError)
        << c.code << ": the cached settings";
  }
}

}  // namespace
}  // namespace corvantix::dialog
