// The windows beside the main dialog, driven with real events: the info box and the About box
// open once, close with the main dialog, and the About box from the host stays; the tooltips
// explain the control under the pointer.
#include <QApplication>
#include <QToolTip>
#include <QWidget>

#include "dialog/DialogParts.h"
#include "dialog/InfoBox.h"
#include "host/RunState.h"
#include "platform/ui/Tooltips.h"
#include "resources/ResourcePictures.h"
#include "resources/StringTable.h"
#include "tests/dialog/MainDialogFixture.h"

namespace corvantix::dialog {
namespace {

int visibleWindowsNamed(const QString& title) {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    count += widget->isVisible() && widget->windowTitle() == title;
  return count;
}

QWidget* shownWindow(const QString& title) {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && widget->windowTitle() == title) return widget;
  return nullptr;
}

std::string tooltipShown() {
  const auto tip = ui::shownTooltip();
  return tip ? tip->text : std::string("(none)");
}

std::string tooltipString(int32_t id) { return std::string(resourceString(kTooltipStringBase + id)); }

ui::Point centreOf(const ui::Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

class AuxWindowsTest : public MainDialogTest {
 protected:
  void SetUp() override {
    MainDialogTest::SetUp();
    // The fixture's watchdog ends only the main dialog; a box left open would hold it.
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
      for (const char* title : {"Info", "About"})
        if (QWidget* box = shownWindow(title)) {
          ADD_FAILURE() << title << " was still open";
          box->close();
        }
    });
    guard.start(15000);
  }

  QTimer guard;
};

// The click's modal loop runs after this step has returned, so the next step runs inside it;
// after() runs once the loop is over.
void clickLater(ui::Dialog& dialog, int32_t id, const std::function<void()>& after = {}) {
  QMetaObject::invokeMethod(
      qApp,
      [&dialog, id, after] {
        click(dialog, id);
        if (after) after();
      },
      Qt::QueuedConnection);
}

struct ClosingCase {
  const char* how;
  Step close;  // ends the main dialog while the info box is open
  PiResult result;
  int64_t closesWithinMs;  // after the main dialog ended
};

TEST_F(AuxWindowsTest, TheInfoButtonOpensOneBoxThatNeverOutlivesTheMainDialog) {
  const ClosingCase cases[] = {
      {"OK", [](ui::Dialog& dialog) { click(dialog, kOkId); }, kPiNoError, 0},
      {"Cancel", [](ui::Dialog& dialog) { click(dialog, kCancelId); }, kPiUserCancelled, 0},
      {"the close box", [](ui::Dialog& dialog) { ui::qt::dialogWidget(dialog)->close(); }, kPiUserCancelled, 0},
      // Ended by the host, neither OK nor Cancel: the box's own watch closes it.
      {"ended from outside", [](ui::Dialog& dialog) { ui::endDialog(dialog, kOkId); }, kPiNoError, 1000},
  };
  for (const ClosingCase& c : cases) {
    SCOPED_TRACE(c.how);
    int infoBoxes = -1, afterSecondClick = -1, whileWaiting = -1;
    int64_t endedAt = -1, boxGoneAt = -1;
    const PiResult result = runDialog({
        [&](ui::Dialog& dialog) { clickLater(dialog, kInfoId, [&] { boxGoneAt = ui::uiClockMs(); }); },
        [&](ui::Dialog& dialog) {
          infoBoxes = visibleWindowsNamed("Info");
          click(dialog, kInfoId);
          afterSecondClick = visibleWindowsNamed("Info");
          // The main dialog stays usable while the box is open.
          const int32_t vortices = callContext.settings->vortices;
          click(dialog, 48);
          EXPECT_NE(callContext.settings->vortices, vortices);
        },
        [&](ui::Dialog& dialog) {
          endedAt = ui::uiClockMs();
          c.close(dialog);
          if (c.closesWithinMs == 0) return;
          ui::advanceVirtualClock(c.closesWithinMs - 1);
          whileWaiting = visibleWindowsNamed("Info");
          ui::advanceVirtualClock(1);
        },
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(infoBoxes, 1);
    EXPECT_EQ(afterSecondClick, 1) << "a second click opens no second box";
    if (c.closesWithinMs > 0) {
      EXPECT_EQ(whileWaiting, 1) << "the box waits for its next look";
    }
    EXPECT_EQ(boxGoneAt - endedAt, c.closesWithinMs);
    EXPECT_EQ(visibleWindowsNamed("Info"), 0);
  }
}

TEST_F(AuxWindowsTest, TheInfoBoxShowsTheQuickReferenceCardOnWhiteAndChangesNothing) {
  int32_t undoIndex = -1;
  EXPECT_EQ(runDialog({[&](ui::Dialog& dialog) {
                         SessionOf(dialog).dots.states[3] = DotState::current;
                         undoIndex = workAreaOf(*callContext.runState)->undo.undoIndex;
                         clickLater(dialog, kInfoId);
                       },
                       [](ui::Dialog&) {},  // the box paints
                       [](ui::Dialog&) {
                         QWidget* box = shownWindow("Info");
                         ASSERT_TRUE(box);
                         const QImage face = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
                         const ui::Picture card = resourceBitmap(145);
                         ASSERT_EQ(card.width, 666);
                         const QPoint at(ui::dialogUnitsToPixelsX(7), ui::dialogUnitsToPixelsY(7));
                         int wrong = 0;
                         for (int y = 0; y < card.height; ++y)
                           for (int x = 0; x < card.width; ++x) {
                             const uint8_t* p = card.rgba + (size_t(y) * size_t(card.width) + size_t(x)) * 4;
                             wrong += face.pixel(at + QPoint(x, y)) != qRgb(p[0], p[1], p[2]);
                           }
                         EXPECT_EQ(wrong, 0);
                         EXPECT_EQ(face.pixel(2, 2), qRgb(255, 255, 255));
                         EXPECT_EQ(face.pixel(face.width() - 3, face.height() - 3), qRgb(255, 255, 255));
                         // Escape closes it, and the main dialog runs on.
                         QTest::keyClick(box, Qt::Key_Escape);
                       },
                       [&](ui::Dialog& dialog) {
                         EXPECT_EQ(visibleWindowsNamed("Info"), 0);
                         EXPECT_EQ(workAreaOf(*callContext.runState)->undo.undoIndex, undoIndex) << "no undo step";
                         EXPECT_EQ(SessionOf(dialog).dots.states[3], DotState::current)
                             << "the dot still holds what is on screen";
                         click(dialog, kOkId);
                       }}),
            kPiNoError);
}

// Acts once on the window titled `title` when it shows, from whichever loop runs then.
void whenShown(QTimer& poll, const QString& title, const std::function<void(QWidget&)>& act) {
  QObject::connect(&poll, &QTimer::timeout, [&poll, title, act] {
    if (QWidget* window = shownWindow(title)) {
      poll.stop();
      act(*window);
    }
  });
  poll.start(10);
}

TEST_F(AuxWindowsTest, TheAboutBoxFromTheLogoClosesWithTheMainDialog) {
  int aboutBoxes = -1;
  QTimer poll;
  whenShown(poll, "About", [&](QWidget&) {
    aboutBoxes = visibleWindowsNamed("About");
    click(*callContext.runState->dialog.window, kCancelId);
  });
  // The release's command opens the box; the main dialog's Cancel closes it.
  EXPECT_EQ(runDialog({[](ui::Dialog& dialog) {
              press(dialog, {30, 625});
              release(dialog, {30, 625});
            }}),
            kPiUserCancelled);
  EXPECT_EQ(aboutBoxes, 1);
  EXPECT_EQ(visibleWindowsNamed("About"), 0);
}

TEST_F(AuxWindowsTest, TheHostsAboutRequestShowsTheAboutBoxThatStaysUntilClosed) {
  bool shownAfterAMinute = false;
  QTimer poll;
  whenShown(poll, "About", [&](QWidget& about) {
    EXPECT_EQ(callContext.runState, nullptr) << "no filter run, so no main dialog";
    ui::advanceVirtualClock(60000);
    shownAfterAMinute = about.isVisible();
    about.close();
  });
  EXPECT_EQ(hosts::engineCall(*plugin.engine, kPiSelectorAbout), kPiNoError);
  EXPECT_TRUE(shownAfterAMinute);
  EXPECT_EQ(visibleWindowsNamed("About"), 0);
}

// On a screen that holds it the dialog is its own window, its client area the face's size.
TEST_F(AuxWindowsTest, OnAScreenThatHoldsItTheDialogIsAWindowOfTheFacesSize) {
  EXPECT_EQ(runDialog({[](ui::Dialog& dialog) {
              QWidget* face = ui::qt::dialogWidget(dialog);
              EXPECT_TRUE(face->isWindow());
              EXPECT_EQ(face->size(), QSize(957, 656));
              const ui::Rect window = ui::dialogWindowRect(dialog);
              const ui::Point origin = ui::clientToScreen(dialog, {0, 0});
              EXPECT_TRUE(ui::contains(window, origin));
              EXPECT_TRUE(ui::contains(window, ui::clientToScreen(dialog, {956, 655})));
              click(dialog, kOkId);
            }}),
            kPiNoError);
}

// Points to rest the pointer on, one of each kind of control, moving straight from one to the
// next: each tip is the text of the control under the pointer.
TEST_F(AuxWindowsTest, ATipExplainsTheControlUnderThePointerAndChangesWithIt) {
  const struct {
    int32_t id;  // -1: bare face, no tip
    ui::Point at;
  } rests[] = {
      {37, {180, 25}},    // a slider, drawn by the dialog
      {36, {90, 27}},     // its label
      {86, {268, 22}},    // its value field
      {-1, {60, 190}},    // the face between the sections
      {48, {304, 113}},   // a check box
      {7, {303, 24}},     // a colour swatch
      {100, {333, 272}},  // a direction pad
      {73, {180, 574}},   // the glue list
      {23, {262, 576}},   // the next-glue button
      {18, {680, 180}},   // the preview
      {34, {681, 397}},   // the zoom percentage
      {121, {408, 455}},  // a memory dot
      {119, {467, 508}},  // the dot preview
      {76, {680, 431}},   // the status line
      {72, {143, 622}},   // Dice
      {3, {906, 622}},    // OK
      {25, {30, 625}},    // the logo
  };
  EXPECT_EQ(runDialog({[&](ui::Dialog& dialog) {
              for (const auto& rest : rests) {
                moveTo(dialog, rest.at);
                EXPECT_EQ(tooltipShown(), "(none)") << rest.id << ": the tip before is gone";
                ui::advanceVirtualClock(ui::kTooltipDelayMs);
                EXPECT_EQ(tooltipShown(), rest.id < 0 ? "(none)" : tooltipString(rest.id)) << rest.id;
                if (rest.id < 0) continue;
                // On screen the text breaks between words into lines no longer than 72 characters.
                const QStringList lines = QToolTip::text().split('\n');
                EXPECT_EQ(lines.join(' ').toStdString(), tooltipString(rest.id)) << rest.id;
                for (const QString& line : lines) EXPECT_LE(line.size(), 72) << rest.id;
              }
              click(dialog, kOkId);
            }}),
            kPiNoError);
}

// Every control the dialog has explains itself when the pointer rests on its middle.
TEST_F(AuxWindowsTest, EveryControlOfTheDialogHasATip) {
  EXPECT_EQ(runDialog({[&](ui::Dialog& dialog) {
              int controls = 0;
              for (int32_t id = 1; id < kControlIdCount; ++id) {
                if (!ui::hasControl(dialog, id)) continue;
                ++controls;
                moveTo(dialog, {1, 600});  // off every control first
                moveTo(dialog, centreOf(ui::controlWindowRect(dialog, id)));
                ui::advanceVirtualClock(ui::kTooltipDelayMs);
                const std::string text = tooltipShown();
                EXPECT_EQ(text, tooltipString(id)) << id;
                EXPECT_NE(text, "") << id;
                EXPECT_LE(text.size(), kMaxResourceStringLength) << id;
              }
              EXPECT_GE(controls, 130);
              click(dialog, kOkId);
            }}),
            kPiNoError);
}

}  // namespace
}  // namespace corvantix::dialog
