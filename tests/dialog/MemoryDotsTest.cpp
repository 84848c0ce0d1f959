// The memory dots driven with real mouse events: the automatic store at dialog start, the click
// table, the keep flags across dialog runs, pressing and dragging off, hover and the dot preview,
// and the undo history the dots and other commands leave behind.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QColorDialog>

#include "dialog/CommandButtons.h"
#include "dialog/DialogParts.h"
#include "dialog/DialogSession.h"
#include "dialog/MemoryDots.h"
#include "dialog/PreviewPaneParts.h"
#include "host/RunState.h"
#include "platform/ui/Drawing.h"
#include "resources/ResourcePictures.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsHistory.h"
#include "support/RunCommand.h"
#include "tests/dialog/FileDialogDriving.h"
#include "tests/dialog/MainDialogFixture.h"

namespace corvantix::dialog {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kSunRadiusField = 86;
// The search in shownDotImage stops before kLastDotImage: 217 is the frame picture that
// dotPreviewEmpty compares, not a dot.
constexpr int32_t kFirstDotImage = 202, kLastDotImage = 217;
// Lies inside the inner square that dotPreviewEmpty compares, which covers x 422 to 509 and y 463
// to 550, so a click here lands on the preview.
constexpr ui::Point kDotPreviewCentre{467, 508};

// The point lies on the dot's own picture: shownDotImage compares 8 columns from x - 1 to x + 6
// and 8 rows from y + 1 to y + 8.
ui::Point dotCentre(int32_t index) {
  const auto [x, y] = kMemoryDotRing[size_t(index)];
  return {x + 6, y + 6};
}

// Compares pixel by pixel and gives up at the first difference. The part counts from the picture's
// top left corner, which sits at the given point of the face; its right and bottom edges are left
// out, so an empty part matches anything. The picture must have pixels, since rgba is read without
// a check.
bool faceShows(ui::Dialog& dialog, ui::Point at, const ui::Picture& picture, ui::Rect part) {
  for (int32_t y = part.top; y < part.bottom; ++y)
    for (int32_t x = part.left; x < part.right; ++x) {
      // Four bytes a pixel, rows without padding: for a picture 8 wide, x 3 and y 2 give byte 4 *
      // (2 * 8 + 3) = 76.
      const uint8_t* p = picture.rgba + 4 * (size_t(y) * size_t(picture.width) + size_t(x));
      // Packs red, green and blue as 0xRRGGBB, so bytes 32, 64, 96 become 0x204060. The fourth
      // byte takes no part in the comparison.
      const ui::Rgb expected = (ui::Rgb(p[0]) << 16) | (ui::Rgb(p[1]) << 8) | p[2];
      if (ui::facePixel(dialog, {at.x + x, at.y + y}) != expected) return false;
    }
  return true;
}

// Which dot picture the face shows for the dot: drawn at the drawing rectangle's left, 2 down.
int32_t shownDotImage(ui::Dialog& dialog, int32_t index) {
  const auto [x, y] = kMemoryDotRing[size_t(index)];
  // The lowest matching id wins, and -1 means that no dot picture matches exactly. One wrong pixel
  // is enough for that, so a half-drawn dot fails the tests too.
  for (int32_t id = kFirstDotImage; id < kLastDotImage; ++id) {
    // An id without a bitmap has null rgba and is passed over, so gaps in the id range do no harm.
    const ui::Picture picture = resourceBitmap(id);
    if (picture.rgba && faceShows(dialog, {x - 1, y + 1}, picture, {0, 0, 8, 8})) return id;
  }
  return -1;
}

// Compares blue, green and red separately and allows each a difference of up to 24: 0x204060 is
// close to 0x384060 (red differs by 24) but not to 0x394060. The thumbnail is a scaled picture, so
// an exact match cannot be asked for.
bool closeColours(ui::Rgb a, ui::Rgb b) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 24) return false;
  return true;
}

// The dot preview's inner 88 x 88 square shows the bare frame picture: no thumbnail.
bool dotPreviewEmpty(ui::Dialog& dialog) { return faceShows(dialog, {418, 459}, resourceBitmap(217), {4, 4, 92, 92}); }

// Press and release are separate helpers so that a test can hold the button down over several
// steps. The pointer is moved first, so the dialog sees it arrive at the point before the press.
void pressButton(ui::Dialog& dialog, ui::Point at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  QTest::mouseMove(windowOf(dialog), qpoint(at));
  QTest::mousePress(windowOf(dialog), button, modifiers, qpoint(at));
}
// Sends no move of its own: the release carries the given point, which may lie away from where the
// button went down.
void releaseButton(ui::Dialog& dialog, ui::Point at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  QTest::mouseRelease(windowOf(dialog), button, modifiers, qpoint(at));
}

// The three gestures that the dots and the dot preview tell apart.
enum class Click { left, ctrlLeft, right };

// The command runs from the posted release: its effects show in the next step.
void clickAt(ui::Dialog& dialog, ui::Point at, Click how) {
  // A Ctrl-click is the left button with the Control modifier on both press and release.
  const Qt::MouseButton button = how == Click::right ? Qt::RightButton : Qt::LeftButton;
  const Qt::KeyboardModifiers modifiers = how == Click::ctrlLeft ? Qt::ControlModifier : Qt::NoModifier;
  pressButton(dialog, at, button, modifiers);
  releaseButton(dialog, at, button, modifiers);
}

// Runs the layer's posted messages (the command a release posts) now, inside the step, so that
// a window the command opens is done with before the next step.
void runPostedMessages() { QCoreApplication::sendPostedEvents(nullptr, QEvent::User); }

// Reads the live flag in the run state, not the saved map: 1 for a kept dot, 0 for a temporary or
// an empty one.
int32_t keptFlag(int32_t index) { return callContext.runState->memoryDotMap.kept[index]; }
// Returns a reference into the current run's work area, so it is fetched anew in each step that
// needs it.
const UndoRing& undoRing() { return workAreaOf(*callContext.runState)->undo; }

// The sun radius as the settings stand after the typed value's commit.
void typeSunRadius(ui::Dialog& dialog, int32_t radius) {
  // The clock is moved on by hand instead of waiting, so the commit is done before the next step
  // reads the settings or adds to the undo history.
  typeInto(dialog, kSunRadiusField, std::to_string(radius));
  ui::advanceVirtualClock(1000);
}

// Each test starts with no memory dot, as a first use of the plug-in does: the cache folder
// outlives a test run.
class MemoryDots : public MainDialogTest {
 protected:
  void SetUp() override {
    MainDialogTest::SetUp();
    // With an error code the removals do not throw. A file that is not there, the usual case on a
    // first run, is no error at all.
    std::error_code ignored;
    fs::remove(tempFilePath("Corvantix memdot map 2"), ignored);
    // The bound is inclusive: the scratch dot's file goes as well as those of the dots before it.
    for (int32_t i = 0; i <= kScratchMemoryDot; ++i) fs::remove(tempFilePath(memoryDotFileName(i).c_str()), ignored);
  }
};

// The store happens at dialog start, so the first step can check it without any click. Dot 0 is
// current but not kept, which gives picture 202, while the others are empty.
TEST_F(MemoryDots, TheFirstRunStoresTheIncomingSettingsInDotZeroAsAnOrangeSquare) {
  opening.sunRadius = 61;
  // The run ends in Cancel and the dot must still hold the settings: its file does not depend on
  // OK.
  EXPECT_EQ(
      runDialog({[](ui::Dialog& dialog) {
                   EXPECT_EQ(SessionOf(dialog).dots.states[0], DotState::current);
                   EXPECT_EQ(keptFlag(0), 0);
                   EXPECT_EQ(shownDotImage(dialog, 0), 202) << "orange square";
                   for (int32_t i = 1; i < kMemoryDotCount; ++i)
                     EXPECT_EQ(shownDotImage(dialog, i), 203) << "empty dot " << i;
                   EXPECT_EQ(SessionOf(dialog).dots.shown, 0);
                   EXPECT_FALSE(dotPreviewEmpty(dialog)) << "the stored dot's thumbnail shows";
                 },
                 [](ui::Dialog& dialog) {
                   // Once painted: the thumbnail's middle is the middle of the preview, where the sun is.
                   EXPECT_TRUE(closeColours(ui::facePixel(dialog, {466, 507}), ui::facePixel(dialog, {681, 187})));
                   click(dialog, kCancelId);
                 }}),
      kPiUserCancelled);
  SettingsRecord stored = defaultSettings();
  // Both start at 0, so the 128 expected below can only come from the load.
  int32_t width = 0, height = 0;
  // The buffer belongs to the test. It is freed right after the load, because only the reported
  // width is checked and not the pixels.
  ImageBuffer* thumbnail = newImageBuffer(128, 128, kPixelRGBA8);
  loadMemoryDot(0, stored, {thumbnail, &width, &height});
  destroyImageBuffer(thumbnail);
  EXPECT_EQ(stored.sunRadius, 61);
  EXPECT_EQ(width, 128) << "stored with its thumbnail";
}

// With no temporary or empty dot left, the dialog start has nowhere to put the incoming settings
// and must not overwrite a kept dot.
TEST_F(MemoryDots, WithAllDotsKeptTheDialogStartStoresNothing) {
  MemoryDotMap all{};
  for (int32_t& kept : all.kept) kept = 1;
  // The map has to be on disk before runDialog, since the dialog takes the kept flags from it at
  // start.
  saveMemoryDotMap(all);
  EXPECT_EQ(runDialog({[](ui::Dialog& dialog) {
                         for (int32_t i = 0; i < kMemoryDotCount; ++i) {
                           // The map alone makes a dot count as filled: SetUp removed the dot
                           // files and none is written here.
                           EXPECT_EQ(SessionOf(dialog).dots.states[i], DotState::filled) << i;
                           EXPECT_EQ(shownDotImage(dialog, i), 215) << "blue-grey circle " << i;
                         }
                         // A value of -1 means that the preview shows no dot. None is current at
                         // this start, so there is none to show.
                         EXPECT_EQ(SessionOf(dialog).dots.shown, -1);
                         EXPECT_TRUE(dotPreviewEmpty(dialog));
                       },
                       [](ui::Dialog& dialog) { click(dialog, kCancelId); }}),
            kPiUserCancelled);
  // Dot 0 is the one a start with free dots writes to, so its file would be the one to appear.
  EXPECT_FALSE(fs::exists(tempFilePath(memoryDotFileName(0).c_str()))) << "no dot was written";
}

// The pictures pair a state with the kept flag: 202 is current and temporary, 208 current and
// kept, 213 filled and temporary, 215 filled and kept, 203 empty. So the first row turns dot 5
// into 208 and dot 0, no longer current, from 202 into 213.
TEST_F(MemoryDots, DotClicksStoreRecallMakeTemporaryAndClearByTheirTable) {
  // Each row clicks one dot, starting where the row before left the ring; dot 0 holds the
  // incoming settings at first (current, temporary).
  const struct {
    const char* what;
    int32_t index;
    Click how;
    int32_t image, kept;        // of the clicked dot after the click
    int32_t other, otherImage;  // another dot the click redraws
  } rows[] = {
      {"left on empty: kept, current", 5, Click::left, 208, 1, 0, 213},
      {"Ctrl-left on empty: temporary, current", 6, Click::ctrlLeft, 202, 0, 5, 215},
      {"Ctrl-left on full: square", 5, Click::ctrlLeft, 213, 0, 6, 202},
      {"right on empty: kept, current", 7, Click::right, 208, 1, 6, 213},
      {"right on full: empty", 7, Click::right, 203, 0, 5, 213},
      {"left on full: recalled, current", 0, Click::left, 202, 0, 6, 213},
  };
  std::vector<Step> steps;
  for (const auto& row : rows) {
    // The capture refers to the element of rows itself, not to the loop variable, and rows lives
    // until runDialog has returned. The click and its checks are two steps because the command
    // runs from the posted release.
    steps.push_back([&row](ui::Dialog& dialog) { clickAt(dialog, dotCentre(row.index), row.how); });
    steps.push_back([&row](ui::Dialog& dialog) {
      EXPECT_EQ(shownDotImage(dialog, row.index), row.image) << row.what;
      EXPECT_EQ(keptFlag(row.index), row.kept) << row.what;
      EXPECT_EQ(shownDotImage(dialog, row.other), row.otherImage) << row.what;
      // Only the row that clears a dot ends on 203. That empties the preview; after the other rows
      // it shows the clicked dot, even when Ctrl-click has only changed its kept flag.
      const bool emptied = row.image == 203;
      EXPECT_EQ(dotPreviewEmpty(dialog), emptied) << row.what;
      EXPECT_EQ(SessionOf(dialog).dots.shown, emptied ? -1 : row.index) << row.what;
    });
  }
  steps.push_back([](ui::Dialog& dialog) { click(dialog, kCancelId); });
  EXPECT_EQ(runDialog(steps), kPiUserCancelled);
}

// Dot 0 took the opening radius 20 at dialog start. After 70 is typed, a left click on this full
// dot must recall 20 rather than store 70 over it.
TEST_F(MemoryDots, RecallingADotBringsBackItsSettingsAndNamesThem) {
  opening.sunRadius = 20;
  EXPECT_EQ(runDialog({[](ui::Dialog& dialog) { typeSunRadius(dialog, 70); },
                       [](ui::Dialog& dialog) { clickAt(dialog, dotCentre(0), Click::left); },
                       [](ui::Dialog& dialog) {
                         EXPECT_EQ(callContext.settings->sunRadius, 20);
                         EXPECT_EQ(fieldText(dialog, kSunRadiusField), "20");
                         // The name counts dots from 1, so index 0 is called "dot 1".
                         EXPECT_STREQ(callContext.settings->settingsName, "dot 1");
                         click(dialog, kOkId);
                       }}),
            kPiNoError);
  EXPECT_EQ(keptSettings().sunRadius, 20);
}

// Three runs share the files on disk. The first keeps dot 3, the second finds it and takes its
// kept flag away, and the third must find it empty.
TEST_F(MemoryDots, KeptDotsSurviveToTheNextRunAndACtrlClickedOneIsNoLongerMarked) {
  // ASSERT here and on the second run, because each later run builds on what the one before saved.
  ASSERT_EQ(runDialog({[](ui::Dialog& dialog) { clickAt(dialog, dotCentre(3), Click::left); },
                       [](ui::Dialog& dialog) { click(dialog, kOkId); }}),
            kPiNoError);
  ASSERT_EQ(runDialog({[](ui::Dialog& dialog) {
                         EXPECT_EQ(shownDotImage(dialog, 3), 215) << "kept: a blue-grey circle";
                         // Dot 0 was not kept, so the new run may use it again for the incoming
                         // settings.
                         EXPECT_EQ(shownDotImage(dialog, 0), 202) << "the incoming settings, in dot 0 again";
                         clickAt(dialog, dotCentre(3), Click::ctrlLeft);
                       },
                       [](ui::Dialog& dialog) {
                         // Losing the flag does not empty the dot at once: it stays full for the
                         // rest of this run and is gone only at the next start.
                         EXPECT_EQ(shownDotImage(dialog, 3), 213) << "now a square";
                         click(dialog, kOkId);
                       }}),
            kPiNoError);
  EXPECT_EQ(runDialog({[](ui::Dialog& dialog) {
              EXPECT_EQ(SessionOf(dialog).dots.states[3], DotState::empty) << "not marked at the next run";
              EXPECT_EQ(shownDotImage(dialog, 3), 203);
              click(dialog, kOkId);
            }}),
            kPiNoError);
}

// The button stays down from the first step to the release, and each step checks what the move
// before it has drawn.
TEST_F(MemoryDots, ADotPressedAndDraggedOffShowsTheNormalImageAndStillRunsOnRelease) {
  // The second point is 40 to the right of the dot's click point, in the same row.
  const ui::Point on = dotCentre(4), off{on.x + 40, on.y};
  EXPECT_EQ(runDialog({[&](ui::Dialog& dialog) { pressButton(dialog, on, Qt::LeftButton, Qt::NoModifier); },
                       [&](ui::Dialog& dialog) {
                         EXPECT_EQ(shownDotImage(dialog, 4), 210) << "pressed: grey circle";
                         moveTo(dialog, off);
                       },
                       [&](ui::Dialog& dialog) {
                         EXPECT_EQ(shownDotImage(dialog, 4), 203) << "off the dot: the normal image";
                         moveTo(dialog, on);
                       },
                       [&](ui::Dialog& dialog) {
                         EXPECT_EQ(shownDotImage(dialog, 4), 210) << "back over it";
                         moveTo(dialog, off);
                       },
                       [&](ui::Dialog& dialog) { releaseButton(dialog, off, Qt::LeftButton, Qt::NoModifier); },
                       [](ui::Dialog& dialog) {
                         // The release is sent at the point off the dot, so the dot that took the
                         // press decides what is stored, not the place where the button comes up.
                         EXPECT_EQ(SessionOf(dialog).dots.states[4], DotState::current) << "stored all the same";
                         EXPECT_EQ(shownDotImage(dialog, 4), 208);
                         click(dialog, kCancelId);
                       }}),
            kPiUserCancelled);
}

// The first step stores into dot 2, which leaves dot 0 filled and dot 9 empty for the hovering
// that follows.
TEST_F(MemoryDots, HoveringShowsAFullDotsThumbnailClearsOnAnEmptyOneAndKeepsItOffTheRing) {
  EXPECT_EQ(runDialog({[](ui::Dialog& dialog) { clickAt(dialog, dotCentre(2), Click::left); },
                       [](ui::Dialog& dialog) {
                         moveTo(dialog, dotCentre(9));  // empty
                         // Hovering acts within the step, unlike a click, whose command is posted;
                         // so the preview can be checked straight after each move.
                         EXPECT_EQ(SessionOf(dialog).dots.shown, -1);
                         EXPECT_TRUE(dotPreviewEmpty(dialog));
                         moveTo(dialog, dotCentre(0));
                         EXPECT_EQ(SessionOf(dialog).dots.shown, 0);
                         EXPECT_FALSE(dotPreviewEmpty(dialog));
                         moveTo(dialog, {700, 600});  // off the ring
                         EXPECT_EQ(SessionOf(dialog).dots.shown, 0);
                         EXPECT_FALSE(dotPreviewEmpty(dialog));
                         // The pointer left the ring with dot 0 still shown, so the preview click
                         // recalls dot 0 and not dot 2, the last one stored.
                         clickAt(dialog, kDotPreviewCentre, Click::left);  // recalls the shown dot
                       },
                       [](ui::Dialog& dialog) {
                         EXPECT_EQ(SessionOf(dialog).dots.states[0], DotState::filled)
                             << "recalled from the preview: not current";
                         // Dot 2 was current since the first step. The recall leaves it merely
                         // filled, so no dot of the two is current now.
                         EXPECT_EQ(SessionOf(dialog).dots.states[2], DotState::filled);
                         EXPECT_STREQ(callContext.settings->settingsName, "dot 1");
                       },
                       [](ui::Dialog& dialog) { click(dialog, kCancelId); }}),
            kPiUserCancelled);
}

// Each of these used to push an undo state equal to the newest one, pushing out the only older
// state: the opening settings must still be in the other slot afterwards.
TEST_F(MemoryDots, CommandsThatChangeNothingLeaveTheUndoHistoryAlone) {
  opening.sunRadius = 30;
  // The cases run in this order in one dialog: the Ctrl-click needs dot 8 full, and the store
  // before it fills it.
  const struct {
    const char* what;
    std::function<void(ui::Dialog&)> act;
  } cases[] = {
      {"a click on the preview",
       [](ui::Dialog& dialog) {
         clickAt(dialog, {600, 150}, Click::left);
       }},
      {"a store into an empty dot", [](ui::Dialog& dialog) { clickAt(dialog, dotCentre(8), Click::left); }},
      {"a Ctrl-click on a full dot", [](ui::Dialog& dialog) { clickAt(dialog, dotCentre(8), Click::ctrlLeft); }},
      {"the info button",
       [](ui::Dialog& dialog) {
         // The handler is set before the click that opens the box, so it is ready to close it.
         whenTitled("Info", [](QWidget& box) { box.close(); });
         click(dialog, 116);
       }},
      {"Load, cancelled",
       [](ui::Dialog& dialog) {
         whenFileDialog([](QFileDialog& fileDialog) { fileDialog.reject(); });
         click(dialog, 35);
       }},
      {"the PSD export command, cancelled",
       [](ui::Dialog& dialog) {
         whenFileDialog([](QFileDialog& fileDialog) { fileDialog.reject(); });
         // The command is posted by its id instead of through a button, then run within the step,
         // so the file dialog has been rejected before the checks.
         ui::Message command;
         command.kind = ui::MessageKind::command;
         command.id = 117;
         ui::postMessage(dialog, command);
         runPostedMessages();
       }},
  };
  // This typed value makes the second undo state: 30 in one slot and 80 in the other, which fills
  // the ring.
  std::vector<Step> steps{[](ui::Dialog& dialog) { typeSunRadius(dialog, 80); }};
  for (const auto& c : cases) {
    steps.push_back([&c](ui::Dialog& dialog) {
      // Also shows that the case before left the settings themselves unchanged.
      EXPECT_EQ(callContext.settings->sunRadius, 80);
      c.act(dialog);
    });
    steps.push_back([&c](ui::Dialog&) {
      const UndoRing& ring = undoRing();
      // The ring has two slots and undoIndex names the newest, so 1 - undoIndex is the older one:
      // with undoIndex 1 it is slot 0.
      const UndoSlot& older = ring.slots[1 - ring.undoIndex];
      // A slot that is not valid has no snapshot worth reading. ASSERT leaves only this step's
      // function, and the later steps still run.
      ASSERT_TRUE(older.valid) << c.what;
      EXPECT_EQ(older.snapshot.sunRadius, 30) << c.what << ": the opening state is still there";
      EXPECT_EQ(ring.slots[ring.undoIndex].snapshot.sunRadius, 80) << c.what;
    });
  }
  steps.push_back([](ui::Dialog& dialog) { click(dialog, kCancelId); });
  EXPECT_EQ(runDialog(steps), kPiUserCancelled);
}

// With two slots, one undo goes back and the next comes forward again. Typing 40 and then 90
// pushes the opening 25 out, so the undos give 40 and 90; the dot store in between must add no
// state.
TEST_F(MemoryDots, TwoUndosReturnToTheOpeningStateAndThenTheLatest) {
  opening.sunRadius = 25;
  EXPECT_EQ(runDialog({[](ui::Dialog& dialog) { typeSunRadius(dialog, 40); },
                       [](ui::Dialog& dialog) { typeSunRadius(dialog, 90); },
                       [](ui::Dialog& dialog) { clickAt(dialog, dotCentre(6), Click::left); },
                       [](ui::Dialog& dialog) { click(dialog, 29); },
                       [](ui::Dialog& dialog) {
                         EXPECT_EQ(callContext.settings->sunRadius, 40) << "one step back";
                         EXPECT_EQ(fieldText(dialog, kSunRadiusField), "40");
                         click(dialog, 29);
                       },
                       [](ui::Dialog& dialog) {
                         EXPECT_EQ(callContext.settings->sunRadius, 90) << "and forward again";
                         click(dialog, kOkId);
                       }}),
            kPiNoError);
  EXPECT_EQ(keptSettings().sunRadius, 90);

  // With just one value typed, the opening state is still in the ring: the undos give 25 and then
  // 55. The run starts from 25 again, not from the 90 kept before.
  EXPECT_EQ(
      runDialog({[](ui::Dialog& dialog) { typeSunRadius(dialog, 55); }, [](ui::Dialog& dialog) { click(dialog, 29); },
                 [](ui::Dialog&) { EXPECT_EQ(callContext.settings->sunRadius, 25) << "the opening state"; },
                 [](ui::Dialog& dialog) { click(dialog, 29); },
                 [](ui::Dialog& dialog) {
                   EXPECT_EQ(callContext.settings->sunRadius, 55) << "then the latest";
                   click(dialog, kCancelId);
                 }}),
      kPiUserCancelled);
}

// Dots with a folder of files of the test's own.
class DotsWithFolder : public MemoryDots {
 protected:
  void SetUp() override {
    MemoryDots::SetUp();
    // The process id keeps test programs that run side by side out of each other's folder.
    folder = fs::temp_directory_path() / ("corvantix-dots-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left, so the tests start from an
    // empty folder.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // Returns a new string each time, so its c_str() is good only within the statement that calls
  // it.
  std::string pathOf(const char* name) const { return (folder / name).string(); }

  fs::path folder;
};

// Every dot on the ring shows the picture of its state after each command: the clicked commands
// that take an undo step turn the current dot into a filled one, and that must show.
TEST_F(DotsWithFolder, EveryDotShowsItsStateAfterEachClickedCommand) {
  SettingsRecord warm = defaultSettings();
  warm.sunRadius = 44;
  // Without this file the Load command would have nothing to read, so the test stops here if it
  // cannot be written.
  ASSERT_EQ(writeSettingsFile(pathOf("warm.r4u").c_str(), LinkPolicy::refuse, warm, nullptr), 0);
  const std::string warmPath = pathOf("warm.r4u");
  const struct {
    const char* what;
    std::function<void(ui::Dialog&)> act;
  } commands[] = {
      {"Dice", [](ui::Dialog& dialog) { click(dialog, kDiceId); }},
      {"Ecce", [](ui::Dialog& dialog) { click(dialog, kEcceId); }},
      {"Reset", [](ui::Dialog& dialog) { click(dialog, kResetId); }},
      {"Undo", [](ui::Dialog& dialog) { click(dialog, kUndoId); }},
      {"next glue", [](ui::Dialog& dialog) { click(dialog, kNextGlueId); }},
      {"a check box", [](ui::Dialog& dialog) { click(dialog, 48); }},
      {"zoom in", [](ui::Dialog& dialog) { click(dialog, kZoomInId); }},
      {"a swatch",
       [](ui::Dialog& dialog) {
         // Queued before the click so that it fires while the colour dialog is up, when
         // activeModalWidget can find it.
         QTimer::singleShot(0, [] {
           auto* colourDialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
           // The cast gives null when another window, or none, is in front; the callback then ends
           // before using it.
           ASSERT_NE(colourDialog, nullptr);
           colourDialog->setCurrentColor(QColor(0x20, 0x40, 0x60));
           colourDialog->accept();
         });
         click(dialog, 7);
       }},
      {"Load",
       [&warmPath](ui::Dialog& dialog) {
         whenFileDialog([&warmPath](QFileDialog& fileDialog) { typeAndEnter(fileDialog, warmPath); });
         click(dialog, kLoadId);
       }},
      {"a recall from the dot preview", [](ui::Dialog& dialog) { clickAt(dialog, kDotPreviewCentre, Click::left); }},
  };
  // The expected picture is worked out from each dot's state and kept flag, so the check covers
  // the whole ring and finds a dot whose state changed without being redrawn.
  auto ringShowsStates = [](ui::Dialog& dialog, const char* when) {
    for (int32_t i = 0; i < kMemoryDotCount; ++i)
      EXPECT_EQ(shownDotImage(dialog, i), DotImage(SessionOf(dialog).dots.states[i], keptFlag(i) == 1, false))
          << when << ", dot " << i;
  };
  std::vector<Step> steps;
  // Starts at 1 because dot 0 holds the incoming settings. Each command gets a dot of its own: a
  // left click stores only into an empty dot and would recall a full one. The ten commands use
  // dots 1 to 10, and further ones must stay below kMemoryDotCount.
  int32_t dot = 1;
  for (const auto& c : commands) {
    // A fresh store makes one dot current (and redraws the one that was) before the command.
    steps.push_back([dot](ui::Dialog& dialog) { clickAt(dialog, dotCentre(dot), Click::left); });
    // The dot is captured by value, because the loop has moved it on by the time the steps run.
    // The command is captured by reference to its array element, which stays where it is.
    steps.push_back([&c, dot](ui::Dialog& dialog) {
      // Makes sure there is a current dot for the command to turn into a filled one; otherwise the
      // ring check would prove little.
      EXPECT_EQ(SessionOf(dialog).dots.states[dot], DotState::current) << c.what;
      c.act(dialog);
    });
    steps.push_back([&c, ringShowsStates](ui::Dialog& dialog) { ringShowsStates(dialog, c.what); });
    ++dot;
  }
  steps.push_back([](ui::Dialog& dialog) { click(dialog, kCancelId); });
  EXPECT_EQ(runDialog(steps), kPiUserCancelled);
}

// The page is shown by the platform's "open", here a stand-in that notes what it was given.
TEST_F(DotsWithFolder, ARightClickOnTheDotPreviewWritesThePageOfTheFilledDotsAndOpensIt) {
  fs::create_directories(folder / "bin");
  const std::string opener = pathOf("bin/xdg-open");
  // The script writes its first argument to the file "opened". The stream is a temporary, closed
  // at the end of the statement, so the script is complete before it is run.
  std::ofstream(opener) << "#!/bin/sh\necho \"$1\" > " << pathOf("opened") << "\n";
  // Gives the owner the execute permission, without which the script could not be started.
  fs::permissions(opener, fs::perms::owner_all);
  // Copied into a string because setenv may invalidate what getenv returned. The old value is put
  // back after the run.
  const std::string oldPath = std::getenv("PATH");
  ::setenv("PATH", (pathOf("bin") + ":" + oldPath).c_str(), 1);
  // Both filled dots, 0 and 2, hold radius 30, while 80 is typed later; settings left over from
  // writing the page would show as 30.
  opening.sunRadius = 30;
  const std::string page = pathOf("dots.html");
  EXPECT_EQ(runDialog({[](ui::Dialog& dialog) { clickAt(dialog, dotCentre(2), Click::left); },
                       [](ui::Dialog& dialog) { typeSunRadius(dialog, 80); },
                       [&](ui::Dialog& dialog) {
                         // The dialog opens in the export folder, as a user who went there before.
                         setSettingsText(callContext.settings->exportFolder, (folder.string() + "/").c_str());
                         whenFileDialog([&](QFileDialog& fileDialog) {
                           EXPECT_EQ(fileDialog.windowTitle(), "Save an HTML page");
                           EXPECT_EQ(fileNameEdit(fileDialog).text(), "Corvantix memory dots.html");
                           typeAndEnter(fileDialog, "dots.html");
                         });
                         clickAt(dialog, kDotPreviewCentre, Click::right);
                         // Runs the posted command here, so the file dialog is answered and the
                         // page written before the next step looks at the settings.
                         runPostedMessages();
                       },
                       [](ui::Dialog& dialog) {
                         EXPECT_EQ(callContext.settings->sunRadius, 80) << "the settings are put back";
                         click(dialog, kOkId);
                       }}),
            kPiNoError);
  ::setenv("PATH", oldPath.c_str(), 1);
  EXPECT_EQ(keptSettings().sunRadius, 80);
  EXPECT_EQ(std::string(keptSettings().exportFolder), folder.string() + "/");
  // The picture names count from 1: dots 0 and 2 give "dot 1.jpg" and "dot 3.jpg", and the empty
  // dot 1 would have been "dot 2.jpg".
  EXPECT_TRUE(fs::exists(folder / "web_images" / "dot 1.jpg"));
  EXPECT_TRUE(fs::exists(folder / "web_images" / "dot 3.jpg"));
  EXPECT_FALSE(fs::exists(folder / "web_images" / "dot 2.jpg")) << "an empty dot has no picture";
  int status = 0;
  const std::string findings = runCommand("tidy -q -e '" + page + "'", status);
  // The exit status of tidy is 1 for warnings and 2 for errors, so warnings pass. WIFEXITED comes
  // first because WEXITSTATUS means something only after a normal exit.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 2) << findings;
  std::string opened;
  // Reading a line drops the newline that echo added. If the script did not run, the string stays
  // empty and the comparison fails.
  std::getline(std::ifstream(pathOf("opened")), opened);
  EXPECT_EQ(opened, page);
}

class FolderRefresh : public DotsWithFolder {
 protected:
  void SetUp() override {
    DotsWithFolder::SetUp();
    // A folder with a marker in its name, to show that the refresh leaves folders alone.
    fs::create_directories(folder / "sub q5q");
  }

  void writePreset(const char* name, int32_t sunRadius) const {
    SettingsRecord preset = defaultSettings();
    preset.sunRadius = sunRadius;
    // Written without a thumbnail, so one found later shows that the refresh rewrote the file. A
    // failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(writeSettingsFile(pathOf(name).c_str(), LinkPolicy::follow, preset, nullptr), 0);
  }
  // The file's sun radius and whether it holds a thumbnail; -1 when it cannot be read.
  std::pair<int32_t, bool> readPreset(const char* name) const {
    SettingsRecord preset = defaultSettings();
    ImageBuffer* thumbnail = newImageBuffer(128, 128, kPixelRGBA8);
    int32_t width = 0, height = 0;
    // Starts out false, so a file that cannot be read counts as having no thumbnail.
    bool loaded = false;
    const int read = readSettingsFile(pathOf(name).c_str(), LinkPolicy::follow, kReadSettingsValues, preset,
                                      {thumbnail, &width, &height}, &loaded);
    destroyImageBuffer(thumbnail);
    return {read == 0 ? preset.sunRadius : -1, loaded};
  }
};

TEST_F(FolderRefresh, RewritesTheMarkedFilesThenPutsTheUsersSettingsBackOnScreen) {
  // Every file gets a radius of its own, and none has the user's 80, so a value read back tells
  // which file it came from.
  writePreset("a q5q.r4u", 77);
  writePreset("b Q9Q.r4u", 66);
  writePreset("b Q9Q.q5q", 11);  // the rename would replace it
  writePreset("c q9q.r4u", 44);
  writePreset("d q5q.r4u", 33);
  // Takes the write permission away, so this marked file can be read but not rewritten.
  fs::permissions(pathOf("d q5q.r4u"), fs::perms::owner_read | fs::perms::group_read);
  // Carries no marker, yet it is the file picked in the dialog: the choice only names the folder
  // to refresh.
  writePreset("e.r4u", 22);
  std::ofstream(pathOf("f q5q.txt")) << "not a settings file";
  opening.sunRadius = 30;
  const std::string chosen = pathOf("e.r4u");
  EXPECT_EQ(runDialog({[](ui::Dialog& dialog) { typeSunRadius(dialog, 80); },
                       [&](ui::Dialog& dialog) {
                         whenFileDialog([&](QFileDialog& fileDialog) {
                           // While the refresh runs, Cancel does nothing.
                           ui::Message cancel;
                           cancel.kind = ui::MessageKind::command;
                           cancel.id = kCancelId;
                           ui::postMessage(dialog, cancel);
                           // Delivers the posted Cancel while the file dialog is still open;
                           // otherwise it would wait until after the name is typed.
                           QCoreApplication::processEvents();
                           typeAndEnter(fileDialog, chosen);
                         });
                         clickAt(dialog, kDotPreviewCentre, Click::ctrlLeft);
                         runPostedMessages();
                       },
                       [](ui::Dialog& dialog) {
                         // Had the Cancel been obeyed, the dialog would have ended by now.
                         EXPECT_FALSE(ui::dialogEnded(dialog));
                         EXPECT_EQ(callContext.settings->sunRadius, 80);
                         EXPECT_EQ(fieldText(dialog, kSunRadiusField), "80") << "the controls show them again";
                         EXPECT_STREQ(callContext.settings->settingsName, "Corvantix settings");
                         click(dialog, kOkId);
                       }}),
            kPiNoError);
  EXPECT_EQ(keptSettings().sunRadius, 80) << "OK keeps the user's settings, not the last file's";
  // The folder of the picked file becomes the source folder, stored with a slash at its end.
  EXPECT_EQ(std::string(keptSettings().sourceFolder), folder.string() + "/");

  EXPECT_EQ(readPreset("a q5q.r4u"), std::make_pair(77, true)) << "rewritten with a thumbnail";
  EXPECT_EQ(readPreset("c q9q.q5q"), std::make_pair(44, true)) << "rewritten and renamed";
  EXPECT_FALSE(fs::exists(pathOf("c q9q.r4u")));
  // The marker counts in capitals too, since the file was rewritten. Its new name "b Q9Q.q5q" was
  // taken, so it keeps the old one.
  EXPECT_EQ(readPreset("b Q9Q.r4u"), std::make_pair(66, true)) << "rewritten, but not renamed";
  EXPECT_EQ(readPreset("b Q9Q.q5q").first, 11) << "the file in the way is not replaced";
  // Radius 33 without a thumbnail is just what writePreset wrote.
  EXPECT_EQ(readPreset("d q5q.r4u"), std::make_pair(33, false)) << "read-only: skipped";
  EXPECT_EQ(readPreset("e.r4u"), std::make_pair(22, false)) << "no marker in its name";
  EXPECT_TRUE(fs::is_directory(folder / "sub q5q"));
}

}  // namespace
}  // namespace corvantix::dialog
