// Tooltips on the virtual clock: per-control tools and the dialog-wide tool, text on request.
#include <QTest>
#include <QToolTip>
#include <QWindow>

#include "platform/ui/Tooltips.h"
#include "tests/ui/TestTemplates.h"
#include "tests/ui/UiFixture.h"

namespace corvantix::ui {
namespace {

using K = MessageKind;

// Opens modal dialogs and checks when a tip appears, what it says and when it goes. Each test's
// single step registers its tools, sends mouse events and advances the clock by hand, so delays
// are exact and cost no real time. The script's handler runs in between, answering the request for
// text that a finished delay triggers. A step ends its dialog itself, since the fixture would
// otherwise end it with its own code.
class Tooltips : public UiTest {};

// Sends the move to the top-level window, not to a control, so Qt finds the widget under the point
// as it does for a real pointer. The point is relative to the dialog, and the window handle exists
// because steps start after the first paint.
void moveTo(Dialog& dialog, QPoint at) { QTest::mouseMove(qt::dialogWidget(dialog)->windowHandle(), at); }

// A widget's geometry is relative to its parent, so the result can go straight to moveTo for a
// control placed directly in the dialog.
QPoint centreOf(Dialog& dialog, int32_t id) { return qt::controlWidget(dialog, id)->geometry().center(); }

std::string shownText() {
  const auto tip = shownTooltip();
  return tip ? tip->text : std::string("(none)");
}

// The list of asked ids shows when text was requested, which the visible tip alone cannot: a
// control that gets no text still adds an entry.
TEST_F(Tooltips, AControlsTipShowsAfterThePointerRestsOnItWithTheTextItsDialogGives) {
  Script script;
  std::vector<int32_t> asked;
  script.handler = [&](Dialog&, Message& message) {
    if (message.kind != K::notify || message.code != kNotifyTooltipText) return false;
    asked.push_back(message.id);
    if (message.id == kOk) message.text = "Keeps the changes.";
    return true;  // kCancel gets no text
  };
  script.steps = {[&](Dialog& dialog) {
    addControlTooltip(dialog, kOk);
    addControlTooltip(dialog, kCancel);
    moveTo(dialog, centreOf(dialog, kOk));
    // Stops one millisecond short, then adds the last one, which pins the request to exactly
    // kTooltipDelayMs.
    advanceVirtualClock(kTooltipDelayMs - 1);
    EXPECT_TRUE(asked.empty());
    advanceVirtualClock(1);
    EXPECT_EQ(asked, std::vector<int32_t>{kOk});
    EXPECT_EQ(shownText(), "Keeps the changes.");
    EXPECT_EQ(QToolTip::text(), "Keeps the changes.");
    const Point at = shownTooltip()->screenPoint;
    // The tip's point is in screen coordinates while centreOf is relative to the dialog, hence the
    // mapping.
    const QPoint expected = qt::dialogWidget(dialog)->mapToGlobal(centreOf(dialog, kOk));
    EXPECT_EQ(QPoint(at.x, at.y), expected);

    moveTo(dialog, centreOf(dialog, kOk) + QPoint(2, 0));  // still on the tool: stays, not asked again
    advanceVirtualClock(kTooltipDelayMs);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(shownText(), "Keeps the changes.");
    advanceVirtualClock(kTooltipShowMs);  // its time is up, and it stays away on the same tool
    EXPECT_EQ(shownText(), "(none)");
    advanceVirtualClock(kTooltipShowMs);
    EXPECT_EQ(asked.size(), 1u);

    moveTo(dialog, centreOf(dialog, kCancel));  // no text: no tip
    advanceVirtualClock(kTooltipDelayMs);
    EXPECT_EQ(asked, (std::vector<int32_t>{kOk, kCancel}));
    EXPECT_EQ(shownText(), "(none)");

    // Coming back from another tool counts as a new entry, so kOk is asked a second time. That
    // makes three requests: kOk, kCancel, kOk.
    moveTo(dialog, centreOf(dialog, kOk));
    advanceVirtualClock(kTooltipDelayMs);
    EXPECT_EQ(shownText(), "Keeps the changes.");
    // The clock does not move here: leaving the tool hides the tip at once.
    moveTo(dialog, QPoint(4, 4));  // off the control
    EXPECT_EQ(shownText(), "(none)");

    moveTo(dialog, centreOf(dialog, kPlainButton));  // a control without a tool
    advanceVirtualClock(kTooltipDelayMs);
    // Still three, so resting on a control without a tool sends no request at all.
    EXPECT_EQ(asked.size(), 3u);
    endDialog(dialog, 1);
  }};
  run(kTestDialog, script);
}

TEST_F(Tooltips, APressHidesATipUntilThePointerLeavesTheTool) {
  Script script;
  script.handler = [](Dialog&, Message& message) {
    if (message.kind == K::notify && message.code == kNotifyTooltipText) message.text = "Plain.";
    return message.kind == K::notify;
  };
  script.steps = {[](Dialog& dialog) {
    addControlTooltip(dialog, kPlainButton);
    QWindow* window = qt::dialogWidget(dialog)->windowHandle();
    const QPoint at = centreOf(dialog, kPlainButton);
    // Starts from a bare spot so that the next move enters the button, wherever the pointer was
    // before.
    moveTo(dialog, QPoint(4, 4));
    moveTo(dialog, at);
    advanceVirtualClock(kTooltipDelayMs);
    EXPECT_EQ(shownText(), "Plain.");
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(shownText(), "(none)");
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
    // The pointer has not moved since the press, so a full delay after the release must not bring
    // the tip back.
    advanceVirtualClock(kTooltipDelayMs);
    EXPECT_EQ(shownText(), "(none)");
    endDialog(dialog, 1);
  }};
  run(kTestDialog, script);
}

// The dialog-wide tool: the procedure relays its mouse messages and hides the tip when the
// control under the pointer changes, so that the next tip is asked for afresh.
TEST_F(Tooltips, TheDialogWideToolAsksWithIdZeroForWhatThePointerRestsOn) {
  Script script;
  std::vector<Point> askedAt;
  // The request for text carries id 0 and no hint of the place, so the handler keeps the last
  // mouse point to choose a text. The area starts at -1, which matches neither half, so the first
  // move always counts as a change.
  Point last;
  int32_t lastArea = -1;
  script.handler = [&](Dialog& dialog, Message& message) {
    if (isClientMouseMessage(message.kind) || message.kind == K::nonClientMouseMove) {
      const int32_t area = message.point.x < 60 ? 0 : 1;
      // Hiding comes before the relay, so the old tip is gone when the new position starts its own
      // wait.
      if (area != lastArea) hideTooltip(dialog);
      lastArea = area;
      last = message.point;
      relayToTooltip(dialog, message);
    }
    if (message.kind == K::notify && message.code == kNotifyTooltipText) {
      EXPECT_EQ(message.id, 0);
      askedAt.push_back(last);
      message.text = last.x < 60 ? "Left half." : "Right half.";
    }
    // The text is taken from the message even though the handler reports it as not handled.
    return false;
  };
  script.steps = {[&](Dialog& dialog) {
    addDialogTooltip(dialog);
    moveTo(dialog, QPoint(5, 50));
    // With these 200 ms counted, the next advance would pass the delay and ask too early; the
    // empty list shows that the second move restarted the wait.
    advanceVirtualClock(200);
    moveTo(dialog, QPoint(7, 50));  // the rest starts again
    advanceVirtualClock(kTooltipDelayMs - 1);
    EXPECT_TRUE(askedAt.empty());
    advanceVirtualClock(1);
    EXPECT_EQ(shownText(), "Left half.");
    moveTo(dialog, QPoint(100, 50));
    EXPECT_EQ(shownText(), "(none)");
    advanceVirtualClock(kTooltipDelayMs);
    EXPECT_EQ(shownText(), "Right half.");
    // Sent by hand to act out the pointer leaving the dialog altogether.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(qt::dialogWidget(dialog), &leave);
    EXPECT_EQ(shownText(), "(none)");
    endDialog(dialog, 1);
  }};
  run(kSmallDialog, script);
  // The first point, 5, 50, is absent because the pointer never rested there for the full delay.
  EXPECT_EQ(askedAt, (std::vector<Point>{{7, 50}, {100, 50}}));
}

}  // namespace
}  // namespace corvantix::ui
