// Mouse and keyboard input as real Qt events: client points, the Ctrl state, the capture.
#include <QTest>
#include <QWindow>

#include "tests/ui/TestTemplates.h"
#include "tests/ui/UiFixture.h"

namespace corvantix::ui {
namespace {

using K = MessageKind;

// Sends mouse and key events through Qt and checks what the dialog procedure receives. Mouse
// events go to the native window, so Qt itself chooses between the dialog and the widget under the
// pointer. mouseMessages then reduces the recorded messages to kind, point and Ctrl state for
// comparison with an exact list. The capture and the Ctrl state are read while the dialog is still
// running, from its steps or its handler.
class Input : public UiTest {};

struct Pointed {
  MessageKind kind;
  Point point;
  bool ctrl;
  friend bool operator==(const Pointed&, const Pointed&) = default;
};

// Keeps the client mouse messages and nonClientMouseMove in the order they arrived and drops the
// rest, such as paint or command.
std::vector<Pointed> mouseMessages(const std::vector<Seen>& seen) {
  std::vector<Pointed> mouse;
  for (const Seen& s : seen)
    if (isClientMouseMessage(s.kind) || s.kind == K::nonClientMouseMove) mouse.push_back({s.kind, s.point, s.ctrl});
  return mouse;
}

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it must stay in
// the namespace of Pointed.
void PrintTo(const Pointed& p, std::ostream* out) {
  *out << int(p.kind) << "@" << p.point.x << "," << p.point.y << (p.ctrl ? "+ctrl" : "");
}

// windowHandle is null until the widget has a native window, so call this from a step, when the
// dialog is open.
QWindow* windowOf(Dialog& dialog) { return qt::dialogWidget(dialog)->windowHandle(); }

TEST_F(Input, MouseMessagesCarryClientPointsAndTheCtrlState) {
  Script script;
  // Both flags start at the wrong value, so a press that does not arrive or a step that does not
  // run fails the test.
  bool ctrlDuringPress = false, ctrlAfter = true;
  script.handler = [&](Dialog&, Message& message) {
    if (message.kind == K::leftButtonDown) ctrlDuringPress = ctrlHeld();
    return false;
  };
  script.steps = {[&](Dialog& dialog) {
    QWindow* window = windowOf(dialog);
    QTest::mouseMove(window, QPoint(30, 40));
    QTest::mousePress(window, Qt::LeftButton, Qt::ControlModifier, QPoint(30, 40));
    QTest::mouseMove(window, QPoint(33, 44));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::ControlModifier, QPoint(33, 44));
    QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, QPoint(50, 60));
    QTest::mouseRelease(window, Qt::RightButton, Qt::NoModifier, QPoint(50, 60));
    ctrlAfter = ctrlHeld();
    // Pending events are handled first, so that the leave, which sendEvent delivers at once, comes
    // last in the list. It must be reported as nonClientMouseMove at the last client point, (50,
    // 60).
    QCoreApplication::processEvents();
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(qt::dialogWidget(dialog), &leave);
    endDialog(dialog, 1);
  }};
  run(kTestDialog, script);
  EXPECT_TRUE(ctrlDuringPress);
  EXPECT_FALSE(ctrlAfter);
  const std::vector<Pointed> mouse = mouseMessages(script.seen);
  // The pointer moves to where a button is pressed before the press.
  const std::vector<Pointed> expected = {{K::mouseMove, {30, 40}, false},     {K::leftButtonDown, {30, 40}, true},
                                         {K::mouseMove, {33, 44}, false},     {K::leftButtonUp, {33, 44}, true},
                                         {K::mouseMove, {50, 60}, false},     {K::rightButtonDown, {50, 60}, false},
                                         {K::rightButtonUp, {50, 60}, false}, {K::nonClientMouseMove, {50, 60}, false}};
  EXPECT_EQ(mouse, expected);
}

TEST_F(Input, WhileTheDialogHasTheCaptureItGetsTheMouseEvenOverItsWidgets) {
  Script script;
  script.quiet = {K::init, K::drawItem, K::controlColour, K::eraseBackground, K::paint, K::nonClientMouseMove};
  QPoint overOk;
  script.steps = {[&](Dialog& dialog) {
                    QWindow* window = windowOf(dialog);
                    overOk = qt::controlWidget(dialog, kOk)->geometry().center();
                    QTest::mouseMove(window, overOk);  // the button's, not the dialog's
                    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
                    setCapture(dialog);
                    EXPECT_EQ(capturedDialog(), &dialog);
                    // The pointer is over the OK button, but the capture sends this move and the
                    // release to the dialog, with points in the dialog's client area.
                    QTest::mouseMove(window, overOk);
                    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, overOk);
                    releaseCapture();
                    EXPECT_EQ(capturedDialog(), nullptr);
                  },
                  [](Dialog& dialog) {
                    const QPoint overOk = qt::controlWidget(dialog, kOk)->geometry().center();
                    // Moves one pixel, still over the button, after the capture was released. The
                    // dialog must not get this move, so the expected list ends with the release
                    // above.
                    QTest::mouseMove(windowOf(dialog), overOk + QPoint(1, 0));
                    endDialog(dialog, 1);
                  }};
  run(kTestDialog, script);
  const Point ok{overOk.x(), overOk.y()};
  const std::vector<Pointed> expected = {{K::mouseMove, {5, 5}, false},
                                         {K::leftButtonDown, {5, 5}, false},
                                         {K::mouseMove, ok, false},
                                         {K::leftButtonUp, ok, false}};
  EXPECT_EQ(mouseMessages(script.seen), expected);
  EXPECT_TRUE(only(script.seen, {K::command}).empty()) << "the button saw nothing of it";
}

TEST_F(Input, TheCtrlKeyAloneChangesTheCtrlState) {
  Script script;
  script.steps = {[](Dialog& dialog) {
    QWidget* window = qt::dialogWidget(dialog);
    QTest::keyPress(window, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(ctrlHeld());
    // The release is sent without a modifier, and ctrlHeld must follow it although no mouse event
    // has taken place.
    QTest::keyRelease(window, Qt::Key_Control);
    EXPECT_FALSE(ctrlHeld());
    endDialog(dialog, 1);
  }};
  run(kTestDialog, script);
}

}  // namespace
}  // namespace corvantix::ui
