// Modal runs: the order of messages, posted messages, timers on the virtual clock, the keys
// and the close box, owners, and end codes.
#include <xcb/xproto.h>

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QScreen>
#include <QTest>

#include "tests/ui/TestTemplates.h"
#include "tests/ui/UiFixture.h"

namespace corvantix::ui {
namespace {

using K = MessageKind;

// Runs modal dialogs under scripted procedures and checks which messages they get, in what order,
// and the code each run returns. A Script holds the steps that act on the open dialog, a handler
// that answers messages, the kinds kept out of the record, and the record itself, seen. run blocks
// until the dialog has gone, so seen and the end code are compared after it returns. For the same
// reason the steps and handlers may capture the test's locals by reference.
class DialogRun : public UiTest {};

// Sets the kind and the id and leaves the other fields at their defaults; the tests tell their
// commands apart by id alone.
Message commandMessage(int32_t id) {
  Message message;
  message.kind = K::command;
  message.id = id;
  return message;
}

// The command is posted while init is still being handled, so it has to wait in the queue, yet it
// must arrive before the first erase and paint. The step ends the dialog with 4 only after that
// paint, which is why all four messages are in the record.
TEST_F(DialogRun, InitComesFirstThenWhatInitPostedThenEraseAndPaint) {
  Script script;
  script.quiet = {K::drawItem, K::controlColour};
  script.handler = [](Dialog& dialog, Message& message) {
    if (message.kind == K::init) postMessage(dialog, commandMessage(700));
    return false;
  };
  script.steps = {[](Dialog& dialog) { endDialog(dialog, 4); }};
  EXPECT_EQ(run(kTestDialog, script), 4);
  const std::vector<Seen> expected = {seen(K::init), seen(K::command, 700), seen(K::eraseBackground), seen(K::paint)};
  EXPECT_EQ(script.seen, expected);
}

TEST_F(DialogRun, APostedMessageComesAfterTheMessageThatPostedItHasReturned) {
  Script script;
  script.quiet = {K::drawItem, K::controlColour, K::eraseBackground, K::paint, K::init};
  // The record gets a message before this handler sees it, which puts 1 ahead of the nested 1500.
  // Only id 1 posts and sends, so the nested call with 1500 passes straight through and does not
  // recurse.
  script.handler = [&script](Dialog& dialog, Message& message) {
    if (message.kind == K::command && message.id == 1) {
      postMessage(dialog, commandMessage(2000));
      postMessage(dialog, commandMessage(2001));
      // A message sent now is handled at once, inside this one.
      Message sent = commandMessage(1500);
      sendMessage(dialog, sent);
      // A marker put in by hand, never sent as a message. It stands after 1500 and before 2000,
      // which proves that the send returned inside the handler while both posted commands were
      // still waiting.
      script.seen.push_back(seen(K::command, 1999));  // the handler of 1 returns after this
    }
    if (message.kind == K::command && message.id == 2001) endDialog(dialog, 7);
    return true;
  };
  script.steps = {[](Dialog& dialog) {
    Message first = commandMessage(1);
    sendMessage(dialog, first);
  }};
  EXPECT_EQ(run(kTestDialog, script), 7);
  const std::vector<Seen> expected = {seen(K::command, 1), seen(K::command, 1500), seen(K::command, 1999),
                                      seen(K::command, 2000), seen(K::command, 2001)};
  EXPECT_EQ(script.seen, expected);
}

// No kinds are silenced here, unlike in the tests around it: an erase, a paint or a colour request
// after init would show up in seen and fail the comparison.
TEST_F(DialogRun, EndingAtInitNeverShowsOrPaints) {
  Script script;
  script.handler = [](Dialog& dialog, Message& message) {
    if (message.kind == K::init) endDialog(dialog, 12);
    return true;
  };
  EXPECT_EQ(run(kTestDialog, script), 12);
  EXPECT_EQ(script.seen, std::vector<Seen>{seen(K::init)});
}

TEST_F(DialogRun, ACreationParameterReachesInitAndMissingPartsCannotOpen) {
  Script script;
  void* given = nullptr;
  script.handler = [&given](Dialog& dialog, Message& message) {
    if (message.kind == K::init) {
      given = message.creationParameter;
      endDialog(dialog, 1);
    }
    return true;
  };
  run(kTestDialog, script);
  // run hands the script's own address over as the creation parameter, so that is the pointer init
  // must carry.
  EXPECT_EQ(given, &script);
  // Called directly instead of through run, so that first the template and then the procedure can
  // be null. Either gap must give kDialogCannotOpen.
  EXPECT_EQ(runModalDialog({nullptr, scriptProcedure, &script}), kDialogCannotOpen);
  EXPECT_EQ(runModalDialog({&kTestDialog, nullptr, &script}), kDialogCannotOpen);
}

// The keys and the close box, as real Qt events on the window and its widgets.
struct KeyCase {
  // Names the case in failure messages, since all cases share the same two expectations.
  const char* name;
  // Runs as the first step, with the dialog already open.
  std::function<void(Dialog&)> act;
  std::vector<Seen> commands;  // what the procedure is told, the close request included
};

TEST_F(DialogRun, EnterPressesTheDefaultButtonAndEscapeAndTheCloseBoxCancel) {
  // Builds a step that focuses a control and types one key there; a negative id stands for the
  // dialog window itself. The id and the key are captured by value because the returned step is
  // stored in the table and runs after this call is over.
  auto key = [](int32_t focusId, Qt::Key which) {
    return [focusId, which](Dialog& dialog) {
      QWidget* focus = focusId >= 0 ? qt::controlWidget(dialog, focusId) : qt::dialogWidget(dialog);
      focus->setFocus();
      QTest::keyClick(focus, which);
    };
  };
  const KeyCase cases[] = {
      {"Enter in the edit", key(kField, Qt::Key_Return), {seen(K::command, kOk)}},
      {"keypad Enter on the check box", key(kCheckBox, Qt::Key_Enter), {seen(K::command, kOk)}},
      {"Enter on a focused push button presses it",
       key(kPlainButton, Qt::Key_Return),
       {seen(K::command, kPlainButton)}},
      {"Escape in the edit", key(kField, Qt::Key_Escape), {seen(K::command, kCancel)}},
      {"Escape on the combo", key(kGlueCombo, Qt::Key_Escape), {seen(K::command, kCancel)}},
      {"the close box",
       [](Dialog& dialog) { qt::dialogWidget(dialog)->close(); },
       {seen(K::close), seen(K::command, kCancel)}},
  };
  for (const KeyCase& c : cases) {
    Script script;
    // seen is compared whole, so a kind that may turn up without bearing on the keys has to be
    // listed here or it would break the case.
    script.quiet = {K::init,  K::drawItem,  K::controlColour,      K::eraseBackground,
                    K::paint, K::mouseMove, K::nonClientMouseMove, K::notify};
    // The second, empty step gives the run one more turn after the key or the close. Neither step
    // calls endDialog, and the expected -99 shows that the OK or cancel command alone did not end
    // the dialog with its own id.
    script.steps = {c.act, [](Dialog&) {}};
    EXPECT_EQ(run(kTestDialog, script), -99) << c.name;
    EXPECT_EQ(script.seen, c.commands) << c.name;
  }
}

// Returning true for close is what holds back the kCancel command: the unhandled close in the
// table above is followed by one, while here the record stops at close and the run returns the
// handler's 1.
TEST_F(DialogRun, ACloseBoxTheProcedureHandlesSendsNoCancel) {
  Script script;
  script.quiet = {K::init,  K::drawItem,  K::controlColour,     K::eraseBackground,
                  K::paint, K::mouseMove, K::nonClientMouseMove};
  script.handler = [](Dialog& dialog, Message& message) {
    if (message.kind == K::close) endDialog(dialog, 1);
    return message.kind == K::close;
  };
  script.steps = {[](Dialog& dialog) { qt::dialogWidget(dialog)->close(); }};
  EXPECT_EQ(run(kTestDialog, script), 1);
  EXPECT_EQ(script.seen, std::vector<Seen>{seen(K::close)});
}

// Another program destroys the window on the X server: the procedure hears of it as of the close
// box, and the run ends cancelled even when the procedure would go on without a window.
TEST_F(DialogRun, AWindowDestroyedByAnotherProgramEndsTheRunCancelled) {
  Script script;
  script.quiet = {K::init,  K::drawItem,  K::controlColour,      K::eraseBackground,
                  K::paint, K::mouseMove, K::nonClientMouseMove, K::notify};
  script.steps = {[](Dialog& dialog) {
    // A hand-made X event, so no second program is needed. Both window fields carry the dialog's
    // native id, by which the event can be matched to this dialog.
    xcb_destroy_notify_event_t event{};
    event.response_type = XCB_DESTROY_NOTIFY;
    event.event = event.window = uint32_t(qt::dialogWidget(dialog)->winId());
    qintptr result = 0;
    // Passes the event to the native event filters installed on the dispatcher, synchronously, as
    // if it had been read from the X connection. That is why dialogEnded can be checked on the
    // very next line.
    QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &event, &result);
    EXPECT_TRUE(dialogEnded(dialog));
  }};
  // No step ends the dialog, so kCancel comes from the destroyed window itself.
  EXPECT_EQ(run(kTestDialog, script), kCancel);
  EXPECT_EQ(script.seen, (std::vector<Seen>{seen(K::close), seen(K::command, kCancel)}));
}

TEST_F(DialogRun, AnOwnerIsDisabledWhileItsDialogRunsAndADialogWithoutOwnerLeavesItAlone) {
  Script outer;
  // Each flag starts as the opposite of what is expected at the end, so a step that never ran
  // fails the test instead of passing unnoticed.
  bool ownerEnabledUnderOwned = true, ownerEnabledUnderFree = false, ownerEnabledAfter = false;
  outer.steps = {[&](Dialog& dialog) {
    Script owned;
    owned.steps = {[&](Dialog& self) {
      ownerEnabledUnderOwned = qt::dialogWidget(dialog)->isEnabled();
      EXPECT_EQ(ownerOf(self), &dialog);
    }};
    // The third argument makes the outer dialog the owner. The call returns only when the owned
    // dialog has gone, so the next line reads the owner's state after it was enabled again.
    run(kSmallDialog, owned, &dialog);
    ownerEnabledAfter = qt::dialogWidget(dialog)->isEnabled();
    Script free;
    free.steps = {[&](Dialog& self) {
      ownerEnabledUnderFree = qt::dialogWidget(dialog)->isEnabled();
      EXPECT_EQ(ownerOf(self), nullptr);
    }};
    run(kSmallDialog, free);
    endDialog(dialog, 3);
  }};
  EXPECT_EQ(run(kTestDialog, outer), 3);
  EXPECT_FALSE(ownerEnabledUnderOwned);
  EXPECT_TRUE(ownerEnabledAfter);
  EXPECT_TRUE(ownerEnabledUnderFree);
}

TEST_F(DialogRun, ADialogWithoutOwnerKeepsTheOtherWorkingAndEachEndsOnItsOwn) {
  // The first dialog ends while the second still runs over it; its run returns once the
  // second has gone.
  Script first;
  // The second dialog's steps are handed their own dialog, so they reach the first one through
  // this pointer. It stays valid because the second run is nested inside a step of the first.
  Dialog* firstDialog = nullptr;
  int secondCode = 0;
  first.quiet = {K::init,  K::drawItem,  K::controlColour,     K::eraseBackground,
                 K::paint, K::mouseMove, K::nonClientMouseMove};
  first.steps = {[&](Dialog& dialog) {
    firstDialog = &dialog;
    Script second;
    // A real click on the first dialog's OK while the second is open. A disabled window would not
    // take it, so the kOk in the record shows that the first dialog still works.
    second.steps = {[&](Dialog&) { QTest::mouseClick(qt::controlWidget(*firstDialog, kOk), Qt::LeftButton); },
                    [&](Dialog&) { endDialog(*firstDialog, 3); }, [](Dialog& self) { endDialog(self, 5); }};
    secondCode = run(kSmallDialog, second);
  }};
  first.handler = [](Dialog&, Message&) { return false; };
  // The first run gives 3, set while the second dialog was still open; the second dialog's later 5
  // reaches only its own run.
  EXPECT_EQ(run(kTestDialog, first), 3);
  EXPECT_EQ(secondCode, 5);
  EXPECT_EQ(first.seen, std::vector<Seen>{seen(K::command, kOk)});
}

TEST_F(DialogRun, TimersSendAfterTheirPeriodOnTheVirtualClockAndNotBefore) {
  Script script;
  script.quiet = {K::init,  K::drawItem,  K::controlColour,     K::eraseBackground,
                  K::paint, K::mouseMove, K::nonClientMouseMove};
  std::vector<int64_t> firedAt;
  int64_t start = 0;
  script.handler = [&](Dialog& dialog, Message& message) {
    if (message.kind != K::timer) return false;
    // Times are kept relative to the start of the first step, so the expected list does not depend
    // on where the clock stood when the dialog opened.
    firedAt.push_back(uiClockMs() - start);
    if (message.id == 997) postMessage(dialog, commandMessage(4000));  // handled before the next timer
    if (message.id == 993) killTimer(dialog, 993);                     // one-shot
    return true;
  };
  script.steps = {[&](Dialog& dialog) {
                    start = uiClockMs();
                    // 8064 and 997 fall due at the same moment, and the expected order has 8064,
                    // which was set first, ahead of 997 both at 1000 and at 2000.
                    setTimer(dialog, 8064, 1000);
                    setTimer(dialog, 997, 1000);
                    setTimer(dialog, 993, 1500);
                    advanceVirtualClock(999);
                    EXPECT_TRUE(firedAt.empty()) << "nothing is due before its period";
                    advanceVirtualClock(1);
                  },
                  [&](Dialog& dialog) {
                    // One advance from 1000 to 2000 passes the 1500 of timer 993, and its handler
                    // still reads 1500 from the clock. The clock therefore stops at each due time
                    // on the way instead of jumping to the end.
                    advanceVirtualClock(1000);  // 2000: 8064 and 997 again; 993 went at 1500 and stays away
                    killTimer(dialog, 8064);
                    advanceVirtualClock(1000);  // 3000: 997 alone
                    // Setting a running timer again restarts its period: the next firing is due at
                    // 3000 + 1000 = 4000.
                    setTimer(dialog, 997, 1000);
                    advanceVirtualClock(500);  // restarted at 3000: nothing at 3500
                    advanceVirtualClock(500);
                    killTimer(dialog, 997);
                  }};
  run(kTestDialog, script);
  EXPECT_EQ(firedAt, (std::vector<int64_t>{1000, 1000, 1500, 2000, 2000, 3000, 4000}));
  // Each 997 is followed by the 4000 it posted before any other timer. At the 1000 mark that gives
  // 8064, 997, 4000, and 993 comes after them.
  const std::vector<Seen> expected = {seen(K::timer, 8064),   seen(K::timer, 997),   seen(K::command, 4000),
                                      seen(K::timer, 993),    seen(K::timer, 8064),  seen(K::timer, 997),
                                      seen(K::command, 4000), seen(K::timer, 997),   seen(K::command, 4000),
                                      seen(K::timer, 997),    seen(K::command, 4000)};
  EXPECT_EQ(only(script.seen, {K::timer, K::command}), expected);
}

TEST_F(DialogRun, ScreenMetricsAndPlacement) {
  Script script;
  script.steps = {[](Dialog& dialog) {
    const ScreenMetrics metrics = screenMetrics();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(metrics.width, screen.width());
    EXPECT_EQ(metrics.height, screen.height());
    EXPECT_GT(metrics.captionButtonWidth, 0);
    EXPECT_TRUE(hasSystemMenu(dialog));

    // The window rectangle is in screen coordinates and moves with the dialog, while the client
    // rectangle keeps its origin at 0, 0.
    moveDialog(dialog, {40, 30});
    const Rect window = dialogWindowRect(dialog);
    EXPECT_EQ(window.left, 40);
    EXPECT_EQ(window.top, 30);
    EXPECT_EQ(dialogClientRect(dialog), (Rect{0, 0, 270, 195}));
    // Compares clientToScreen with Qt's own mapping at an offset of 5, 6, so the two must agree on
    // the client origin wherever the frame puts it.
    const Point origin = clientToScreen(dialog, {0, 0});
    EXPECT_EQ(qt::dialogWidget(dialog)->mapToGlobal(QPoint(5, 6)), QPoint(origin.x + 5, origin.y + 6));

    setDialogClientSize(dialog, 300, 200);
    // QWidget's size leaves the window frame out, so it must equal the client size exactly.
    EXPECT_EQ(qt::dialogWidget(dialog)->size(), QSize(300, 200));
    bringToTop(dialog);
    EXPECT_TRUE(qt::dialogWidget(dialog)->isVisible());
  }};
  run(kTestDialog, script);
}

}  // namespace
}  // namespace corvantix::ui
