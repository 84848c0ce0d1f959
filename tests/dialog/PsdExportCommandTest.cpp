// Command 117: the save dialog, the progress window and the file it writes.
#include <unistd.h>

#include <QFileDialog>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "dialog/CommandButtons.h"
#include "dialog/MessageDialog.h"
#include "dialog/ProgressWindow.h"
#include "export/PsdExport.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/qt/QtAccess.h"
#include "tests/dialog/FileDialogDriving.h"
#include "tests/dialog/MainDialogFixture.h"

namespace corvantix::dialog {
namespace {

namespace fs = std::filesystem;

// Runs the PSD export from a live main dialog and compares the file, the progress window's texts
// and the dialog's state afterwards. The export command returns only when its windows are closed,
// so each test registers its handlers for the file dialog, the progress window or the message box
// before the call that opens them. Time comes from a virtual clock, and the handler moves it past
// the one second wait that precedes the export. PaintedTexts records what the window showed at
// each paint, while the fixture gives each test an empty folder to write to.
std::string bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Looks for a visible window only, as a file dialog that has been accepted may still exist as a
// hidden object.
bool fileDialogShown() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && qobject_cast<QFileDialog*>(window)) return true;
  return false;
}

// What the progress window's percentage (and the line above it) showed each time it painted.
class PaintedTexts : public QObject {
 public:
  // The two lists grow together, so the same index in both belongs to one paint.
  std::vector<std::string> texts, stages;
  // Runs before the window handles the event and returns false, so the paint goes ahead as usual.
  // Reading at paint time catches texts that are replaced before the export gives control back.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && ProgressWindow()) {
      texts.push_back(ui::controlText(*ProgressWindow(), kProgressTextId));
      stages.push_back(ui::controlText(*ProgressWindow(), 3));
    }
    return false;
  }
};

class PsdExportCommand : public MainDialogTest {
 protected:
  void SetUp() override {
    MainDialogTest::SetUp();
    // The process id keeps test processes running side by side out of each other's folder, and
    // clearing it first removes what an aborted run with the same id left.
    folder = fs::temp_directory_path() / ("corvantix-psd-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
};

TEST_F(PsdExportCommand, ThePsdWrittenThroughTheDialogIsTheExportOfItsSettings) {
  // A setting changed from the fixture's opening values, so the exported file has to come from
  // this dialog's settings.
  opening.sunRadius = 40;
  const fs::path chosen = folder / "sunset.psd";
  // Declared outside the dialog run, because the window holds it as an event filter and the texts
  // are read after the dialog has closed.
  PaintedTexts painted;
  EXPECT_EQ(runDialog({[&](ui::Dialog& dialog) {
                         whenFileDialog([&](QFileDialog& fileDialog) {
                           EXPECT_EQ(fileDialog.windowTitle(), "Save a PSD file");
                           EXPECT_EQ(fileDialog.nameFilters(), QStringList{"Photoshop files (*.psd)"});
                           EXPECT_EQ(fileNameEdit(fileDialog).text(), "Corvantix result.psd");
                           // Registered while the file dialog is open, since accepting the name
                           // below is what brings up the progress window.
                           whenTitled("PSD file progress", [&](QWidget& window) {
                             ui::Dialog* progress = ProgressWindow();
                             ASSERT_NE(progress, nullptr);
                             EXPECT_EQ(ui::controlText(*progress, 3), "Rendering...");
                             EXPECT_EQ(ui::currentCursor().shape, ui::CursorShape::wait);
                             // An unexposed window gets no paint events, and the filter would then
                             // record nothing.
                             EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
                             window.installEventFilter(&painted);
                             // A second request while the window is open only raises it.
                             click(dialog, kPsdExportId);
                             EXPECT_FALSE(fileDialogShown());
                             EXPECT_EQ(ProgressWindow(), progress);
                             // One millisecond short of the wait nothing may be written; the
                             // single millisecond after it completes the 1000 and starts the
                             // export.
                             ui::advanceVirtualClock(999);
                             EXPECT_FALSE(fs::exists(chosen)) << "the export waits a second";
                             ui::advanceVirtualClock(1);
                           });
                           typeAndEnter(fileDialog, chosen.string());
                         });
                         // A full copy of the ring, compared byte by byte, so a changed state
                         // counts as well as a moved index.
                         const UndoRing ring = *SessionOf(dialog).run.undo;
                         // Blocks through the file dialog, the progress window and the export, so
                         // all the checks below see the finished state.
                         click(dialog, kPsdExportId);
                         EXPECT_EQ(std::memcmp(&ring, SessionOf(dialog).run.undo, sizeof ring), 0) << "no undo step";
                         EXPECT_EQ(ProgressWindow(), nullptr);
                         EXPECT_EQ(ui::currentCursor().shape, ui::CursorShape::arrow);
                         EXPECT_EQ(settings(SessionOf(dialog)).lastPsdFile, chosen.string());
                         EXPECT_EQ(settings(SessionOf(dialog)).exportFolder, folder.string() + "/");
                         ASSERT_TRUE(fs::exists(chosen));

                         const fs::path direct = folder / "direct.psd";
                         // The same export without the windows, from the settings as they stand
                         // after the command. Equal bytes show that the dialog's path adds nothing
                         // of its own to the file.
                         ASSERT_EQ(runPsdExport(direct.c_str(), nullptr, settings(SessionOf(dialog)),
                                                *SessionOf(dialog).run.render, *SessionOf(dialog).run.work,
                                                SessionOf(dialog).host.services),
                                   0);
                         EXPECT_EQ(bytesOf(chosen), bytesOf(direct)) << "byte for byte";
                       },
                       [](ui::Dialog& dialog) { click(dialog, kOkId); }}),
            kPiNoError);
  // The export blocks the event loop; its percentage was painted all the same.
  bool percentagePainted = false;
  // The opening "0%" does not count: at least one later percentage must have reached the screen
  // while the export held the event loop.
  for (const std::string& text : painted.texts) percentagePainted |= text != "0%" && text.ends_with('%');
  EXPECT_TRUE(percentagePainted) << ::testing::PrintToString(painted.texts);
}

// Before its second is up the progress window can be closed, or the main dialog under it (the
// window has no owner): either way nothing is exported, and after a cancel the command stops.
TEST_F(PsdExportCommand, AProgressWindowClosedEarlyOrOutlivingTheMainDialogExportsNothing) {
  const struct {
    bool cancelMain;
    PiResult result;
  } cases[] = {{false, kPiNoError}, {true, kPiUserCancelled}};
  for (const auto& c : cases) {
    // Both cases run a dialog on the same fixture object, so the flag from the first run has to be
    // cleared.
    dialogSeen = false;
    const fs::path chosen = folder / "late.psd";
    std::vector<Step> steps{[&](ui::Dialog& dialog) {
      whenFileDialog([&](QFileDialog& fileDialog) {
        whenTitled("PSD file progress", [&](QWidget& window) {
          if (c.cancelMain) {
            // The main dialog ends while its own export command is still waiting further up the
            // call stack, so the command must notice this when it gets control back.
            click(dialog, kCancelId);
            EXPECT_TRUE(MainDialogEnded(SessionOf(dialog)));
          } else {
            window.close();
          }
          // Lets the full second pass, so an export still scheduled after the close would run now
          // and leave a file behind.
          ui::advanceVirtualClock(1000);
        });
        typeAndEnter(fileDialog, chosen.string());
      });
      click(dialog, kPsdExportId);
      EXPECT_EQ(ProgressWindow(), nullptr);
      EXPECT_EQ(ui::currentCursor().shape, ui::CursorShape::arrow);
    }};
    // Only the run with the closed progress window still has a main dialog to end; in the other
    // one the cancel has already done so.
    if (!c.cancelMain) steps.push_back([](ui::Dialog& dialog) { click(dialog, kOkId); });
    EXPECT_EQ(runDialog(steps), c.result) << c.cancelMain;
    EXPECT_FALSE(fs::exists(chosen)) << c.cancelMain;
  }
}

// Rendering reports at most once a second; once the picture is done the window says so, while
// the file is written.
TEST_F(PsdExportCommand, TheWindowShowsAHundredPercentWhileTheFileIsWritten) {
  plugin.engine->document = hosts::rampDocument(700, 500, kPiModeRgb);  // many render tasks
  const fs::path chosen = folder / "large.psd";
  PaintedTexts painted;
  EXPECT_EQ(runDialog({[&](ui::Dialog& dialog) {
                         whenTitled("PSD file progress", [&](QWidget& window) {
                           EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
                           window.installEventFilter(&painted);
                           // The whole wait in one go; the rendering and the writing follow from
                           // it.
                           ui::advanceVirtualClock(1000);
                         });
                         // Starts at the progress window with a given path, so no file dialog has
                         // to be driven.
                         RunProgressWindow(SessionOf(dialog), chosen.string());
                         EXPECT_TRUE(fs::exists(chosen));
                       },
                       [](ui::Dialog& dialog) { click(dialog, kOkId); }}),
            kPiNoError);
  // Must stop the test when nothing was painted, because back() and front() need a filled list.
  ASSERT_FALSE(painted.texts.empty());
  // The last paint must pair the full percentage with the writing stage, and the first must still
  // belong to rendering.
  EXPECT_EQ(painted.texts.back(), "100%") << ::testing::PrintToString(painted.texts);
  EXPECT_EQ(painted.stages.back(), "Writing...");
  EXPECT_EQ(painted.stages.front(), "Rendering...");
}

// An export that cannot write its file says so in a message naming it, once the window is gone.
TEST_F(PsdExportCommand, AFileThatCannotBeWrittenIsReportedInAMessage) {
  // The folder in the middle of the path is never created, so opening the file for writing fails.
  const std::string chosen = (folder / "no such folder" / "lost.psd").string();
  std::string shown;
  bool progressGone = false;
  EXPECT_EQ(runDialog({[&](ui::Dialog& dialog) {
                         whenTitled("PSD file progress", [](QWidget&) { ui::advanceVirtualClock(1000); });
                         whenTitled("PSD file", [&](QWidget& box) {
                           // Noted while the message is up, because after the command has returned
                           // the window would be gone in any case.
                           progressGone = ProgressWindow() == nullptr;
                           if (ui::Dialog* message = ui::qt::dialogOfWidget(&box))
                             shown = ui::controlText(*message, kMessageTextId);
                           // The message box has to be dismissed here, or RunProgressWindow would
                           // not return.
                           QTest::keyClick(&box, Qt::Key_Return);
                         });
                         RunProgressWindow(SessionOf(dialog), chosen);
                       },
                       [](ui::Dialog& dialog) { click(dialog, kOkId); }}),
            kPiNoError);
  EXPECT_TRUE(progressGone);
  // The message must carry the full path as well as the reason, so that the user can tell which
  // file was meant.
  EXPECT_NE(shown.find(chosen), std::string::npos) << shown;
  EXPECT_NE(shown.find("cannot be created"), std::string::npos) << shown;
  EXPECT_FALSE(fs::exists(chosen));
}

}  // namespace
}  // namespace corvantix::dialog
