// The About box and the message dialogs, driven headless with real Qt events.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "dialog/AboutBox.h"
#include "dialog/MessageDialog.h"
#include "dialog/PlaceDialog.h"
#include "platform/ui/Dialog.h"
#include "resources/ResourcePictures.h"
#include "settings/MakerInfo.h"
#include "support/OffscreenQt.h"

namespace corvantix::dialog {
namespace {

namespace fs = std::filesystem;

// Takes the first visible top-level widget whose title matches exactly, or null, which
// whileShown() reads as not shown yet. The dialog code owns the widget, so the pointer is good
// only while that window is open.
QWidget* shownWindow(const QString& title) {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && widget->windowTitle() == title) return widget;
  return nullptr;
}

// Counts where shownWindow() stops at the first match, so a second window under the same title can
// be noticed.
int visibleWindowsNamed(const QString& title) {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    count += widget->isVisible() && widget->windowTitle() == title;
  return count;
}

// Matches the whole label exactly and searches nested children too. Null means no such button, so
// check it before clicking.
QPushButton* buttonLabelled(QWidget& window, const QString& text) {
  for (QPushButton* button : window.findChildren<QPushButton*>())
    if (button->text() == text) return button;
  return nullptr;
}

class SmallDialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Comes before the QApplication below, because Qt chooses its platform plug-in when the
    // application object is constructed.
    useOffscreenQt();
    ASSERT_TRUE(ui::windowSystemAvailable());
    // Made here, as a Qt host would, so the test can queue its steps before the first dialog.
    static int argc = 1;
    // QApplication keeps references to argc and argv, so all three must be static and outlive this
    // function.
    static char name[] = "small_dialog_tests";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object per process, so an existing one is kept. A new one is never
    // deleted here and lasts for the suites that follow.
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
  }

  // Opens a dialog with open(); once the window titled `title` shows, act(window) runs inside
  // its modal loop. Returns open()'s result. Gives up, closing every window, after ten seconds.
  int whileShown(const QString& title, const std::function<int()>& open, const std::function<void(QWidget&)>& act) {
    // open() blocks in the dialog's modal loop, so the test can act only from an event which that
    // loop delivers. The timer must therefore be running before open() is called.
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    bool acted = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (acted) return;
      if (QWidget* window = shownWindow(title)) {
        // Set before act() runs, because act() may process events itself and the timer keeps
        // ticking. Set afterwards, a nested tick could run the step twice.
        acted = true;
        act(*window);
      } else if (clock.elapsed() > 10000) {
        // Counts as acted, so a timeout reports one failure and not also the one after open().
        acted = true;
        ADD_FAILURE() << "the window " << title.toStdString() << " did not show";
        QApplication::closeAllWindows();
      }
    });
    poll.start(10);
    const int code = open();
    // Catches an open() that returned without its window ever being seen, such as a refused
    // dialog; its code alone would not show that the step was skipped.
    EXPECT_TRUE(acted) << title.toStdString() << " ended before the test could act";
    return code;
  }
};

QRgb rgbOf(const ui::Picture& picture, int x, int y) {
  // Four bytes a pixel, rows without padding: in a picture 100 wide, the pixel at x 3, y 2 starts
  // at byte (2 * 100 + 3) * 4 = 812. The fourth byte is ignored.
  const uint8_t* p = picture.rgba + (size_t(y) * size_t(picture.width) + size_t(x)) * 4;
  return qRgb(p[0], p[1], p[2]);
}

// Where the picture was drawn with its top left at `at`, the face shows it pixel for pixel.
void expectPictureAt(const QImage& face, int32_t bitmap, QPoint at) {
  const ui::Picture picture = resourceBitmap(bitmap);
  // Without this an empty picture would compare no pixels and pass. The assertion leaves only this
  // helper; the calling test goes on.
  ASSERT_GT(picture.width, 0) << bitmap;
  // Mismatches are summed so that a misplaced picture gives one failure, not thousands.
  int wrong = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) wrong += face.pixel(at.x() + x, at.y() + y) != rgbOf(picture, x, y);
  EXPECT_EQ(wrong, 0) << "bitmap " << bitmap << " at " << at.x() << "," << at.y();
}

// grab() renders the widget without its window frame, so coordinates count from the top left of
// the face. In RGB32 every pixel reads as opaque, which makes it comparable with qRgb().
QImage faceOf(QWidget& window) { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// A stand-in for the desktop's opener, first on PATH, that writes down what it was asked to open.
class StandInOpener {
 public:
  // The process id keeps test programs running at the same time out of each other's folder.
  StandInOpener() : folder_(fs::temp_directory_path() / ("corvantix-opener-" + std::to_string(::getpid()))) {
    fs::create_directories(folder_);
    std::ofstream script(folder_ / "xdg-open");
    // Writes one line per argument and appends, so repeated openings add up instead of hiding one
    // another.
    script << "#!/bin/sh\nprintf '%s\\n' \"$@\" >>'" << (folder_ / "opened").string() << "'\n";
    script.close();
    // Without the execute permission the search along PATH would pass over the script.
    fs::permissions(folder_ / "xdg-open", fs::perms::owner_all);
    path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (folder_.string() + ":" + path_).c_str(), 1);
  }
  ~StandInOpener() {
    ::setenv("PATH", path_.c_str(), 1);
    fs::remove_all(folder_);
  }
  // Empty when the script never ran, since the file it writes does not exist then.
  std::string opened() const {
    std::ifstream in(folder_ / "opened");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  fs::path folder_;
  std::string path_;
};

// Dialog units to pixels.
QPoint pixels(int x, int y) { return {ui::dialogUnitsToPixelsX(x), ui::dialogUnitsToPixelsY(y)}; }

TEST_F(SmallDialogs, TheAboutBoxShowsItsPicturesOnWhiteAndOpensTheWebsite) {
  StandInOpener opener;
  bool oneWindow = false;
  int secondRequest = 0;
  const int code = whileShown("About", showAboutBox, [&](QWidget& window) {
    const QImage face = faceOf(window);
    expectPictureAt(face, 136, pixels(19, 8));   // the logo
    expectPictureAt(face, 127, pixels(37, 11));  // the wordmark
    expectPictureAt(face, 131, pixels(17, 29));  // the banner
    // White around and between them.
    for (QPoint white : {QPoint(2, 2), QPoint(200, 20), QPoint(340, 30), QPoint(10, 100), QPoint(20, 128)})
      EXPECT_EQ(face.pixel(white), qRgb(255, 255, 255)) << white.x() << "," << white.y();
    // One at a time: asking again while it is open opens nothing.
    secondRequest = showAboutBox();
    // Counted while the first box is still open; a second box would make it 2.
    oneWindow = visibleWindowsNamed("About") == 1;
    QPushButton* website = buttonLabelled(window, "Visit Tawny Quince's website...");
    ASSERT_TRUE(website);
    EXPECT_EQ(website->geometry(), QRect(pixels(17, 86), QSize(303, 22)));
    QTest::mouseClick(website, Qt::LeftButton);
  });
  EXPECT_EQ(code, kAboutWebsiteButton);
  // Exactly one line: no opening would give an empty string, two openings two lines.
  EXPECT_EQ(opener.opened(), std::string(kMakerWebsite) + "\n");
  EXPECT_EQ(secondRequest, ui::kDialogCannotOpen);
  EXPECT_TRUE(oneWindow);
  EXPECT_EQ(visibleWindowsNamed("About"), 0);
}

// One way to end a dialog: close runs inside the modal loop, and code is what the opening call
// must then return.
struct ClosingCase {
  const char* how;
  std::function<void(QWidget&)> close;
  int code;
};

TEST_F(SmallDialogs, TheAboutBoxClosesWithoutOpeningAnything) {
  StandInOpener opener;
  const ClosingCase cases[] = {
      {"the close box", [](QWidget& window) { window.close(); }, 1},
      {"Escape", [](QWidget& window) { QTest::keyClick(&window, Qt::Key_Escape); }, 2},
  };
  for (const ClosingCase& c : cases) {
    EXPECT_EQ(whileShown("About", showAboutBox, c.close), c.code) << c.how;
    // Closed, it opens again.
    EXPECT_EQ(whileShown("About", showAboutBox, [](QWidget& window) { window.close(); }), 1) << c.how;
  }
  EXPECT_EQ(opener.opened(), "");
}

TEST_F(SmallDialogs, TheRefusalShowsItsIconAndTextAndEndsWithCancel) {
  const auto refusal = [] { return showMessageDialog("REFUSAL2"); };
  const ClosingCase cases[] = {
      {"Cancel", [](QWidget& window) { QTest::mouseClick(buttonLabelled(window, "Cancel"), Qt::LeftButton); }, 2},
      {"Enter", [](QWidget& window) { QTest::keyClick(&window, Qt::Key_Return); }, 2},
      {"the close box", [](QWidget& window) { window.close(); }, 2},
  };
  for (const ClosingCase& c : cases) {
    // Capturing starts before the dialog opens and ends with GetCapturedStderr() below. Each pass
    // must do both, as GoogleTest allows one stderr capture at a time.
    testing::internal::CaptureStderr();
    const int code = whileShown("Plug-in error", refusal, [&](QWidget& window) {
      const QImage face = faceOf(window);
      expectPictureAt(face, 148, pixels(10, 10));
      // The text is drawn in its place: dark pixels there, none below it.
      const QRect text(pixels(42, 10), pixels(220, 44));
      // Dark means a grey value under 96. The icon's 33 by 33 pixels are left out, and rows from
      // dialog unit 50 down are exempt from the position check.
      int dark = 0;
      for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x)
          if (qGray(face.pixel(x, y)) < 96 && !QRect(pixels(10, 10), QSize(33, 33)).contains(x, y)) {
            EXPECT_TRUE(text.contains(x, y) || y >= pixels(0, 50).y()) << x << "," << y;
            ++dark;
          }
      EXPECT_GT(dark, 200) << "no text";
      ASSERT_TRUE(buttonLabelled(window, "Cancel"));
      EXPECT_EQ(window.findChildren<QPushButton*>().size(), 1);
      // Last, because it ends the dialog whose face and buttons the checks above read.
      c.close(window);
    });
    EXPECT_EQ(code, c.code) << c.how;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a shown message goes nowhere else";
  }
}

// The call returns without entering a modal loop, so whileShown() is not needed.
TEST(MessageDialogs, AnUnknownTemplateOpensNothing) {
  EXPECT_EQ(showMessageDialog("NO_SUCH_DIALOG"), ui::kDialogCannotOpen);
}

struct PlacementCase {
  const char* what;
  ui::Rect area;
  int32_t width, height;
  bool systemMenu;
  ui::Point expected;
};

TEST(PlaceDialog, CentredAcrossAThirdDownKeptOnScreenAndAtZeroWhenTooLarge) {
  // For the first owner the spare space is 700 by 500: half of 700 less the 21 pixel caption
  // button gives left 100 + 350 - 21 = 429, and a third of 500 gives top 50 + 166 = 216. Past the
  // right edge, 1179 is pulled back to 1280 - 300 = 980. In the last case the top stays at the
  // owner's 10, so negative spare height counts as zero.
  const ui::ScreenMetrics screen{1280, 1024, 21};
  const PlacementCase cases[] = {
      {"centred on an owner", {100, 50, 1100, 750}, 300, 200, true, {100 + 350 - 21, 50 + 500 / 3}},
      {"no system menu: two thirds of a button", {100, 50, 1100, 750}, 300, 200, false, {100 + 350 - 14, 216}},
      {"on the screen", {0, 0, 1280, 1024}, 354, 173, true, {463 - 21, 283}},
      {"an owner past the right edge", {1100, 0, 1600, 400}, 300, 200, true, {980, 66}},
      {"an owner past the bottom edge", {0, 900, 400, 1300}, 300, 200, true, {29, 824}},
      {"wider than the screen", {0, 0, 1280, 1024}, 1400, 200, true, {0, 274}},
      {"larger than the screen", {0, 0, 1280, 1024}, 1400, 1100, true, {0, 0}},
      {"larger than its owner", {10, 10, 110, 110}, 300, 200, true, {0, 10}},
  };
  for (const PlacementCase& c : cases)
    EXPECT_EQ(dialogPlacement(c.area, c.width, c.height, c.systemMenu, screen), c.expected) << c.what;
}

TEST_F(SmallDialogs, EveryDialogIsPlacedOnTheScreenWithoutAnOwner) {
  for (const char* title : {"About", "Plug-in error"}) {
    const auto open = [title] {
      return std::string(title) == "About" ? showAboutBox() : showMessageDialog("REFUSAL2");
    };
    whileShown(title, open, [&](QWidget& window) {
      const ui::ScreenMetrics screen = ui::screenMetrics();
      const QRect frame = window.frameGeometry();
      const QPoint ideal((screen.width - frame.width()) / 2 - screen.captionButtonWidth,
                         (screen.height - frame.height()) / 3);
      // The frame's size is known only once the window shows; placed before, the window is
      // off by at most the frame's share.
      const QSize frameShare = frame.size() - window.size();
      // Placing by the size without the frame moves the ideal by half the frame's width and a
      // third of its height. With a frame adding 8 pixels across, that is 4, inside the tolerance
      // of 8.
      EXPECT_LE(std::abs(frame.left() - ideal.x()), frameShare.width()) << title;
      EXPECT_LE(std::abs(frame.top() - ideal.y()), frameShare.height()) << title;
      EXPECT_GE(frame.left(), 0) << title;
      window.close();
    });
  }
}

}  // namespace
}  // namespace corvantix::dialog
