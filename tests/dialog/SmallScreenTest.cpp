// The main dialog on a screen of 800 x 600, smaller than its face: the face scrolls in a window
// that fits the screen, and every control keeps its client coordinates.
#include <QScrollArea>
#include <QScrollBar>

#include "dialog/CustomControls.h"
#include "dialog/DialogParts.h"
#include "host/RunState.h"
#include "tests/dialog/MainDialogFixture.h"

namespace corvantix::dialog {
namespace {

constexpr int32_t kSunRadiusSlider = 37;

QScrollArea* scrollerOf(ui::Dialog& dialog) {
  return qobject_cast<QScrollArea*>(ui::qt::dialogWidget(dialog)->window());
}

TEST_F(MainDialogTest, OnASmallScreenTheFaceScrollsInAWindowThatFits) {
  EXPECT_EQ(runDialog({[](ui::Dialog& dialog) {
                         const ui::ScreenMetrics screen = ui::screenMetrics();
                         ASSERT_EQ(screen.width, 800) << "the test wants a screen smaller than the dialog";
                         const ui::Rect window = ui::dialogWindowRect(dialog);
                         EXPECT_GE(window.left, 0);
                         EXPECT_GE(window.top, 0);
                         EXPECT_LE(window.right, screen.width);
                         EXPECT_LE(window.bottom, screen.height);
                         QScrollArea* scroller = scrollerOf(dialog);
                         ASSERT_NE(scroller, nullptr);
                         EXPECT_EQ(scroller->frameGeometry().width(), 800) << "as wide as the screen allows";
                         // The face and its controls are where they always are, in client pixels.
                         EXPECT_EQ(ui::dialogClientRect(dialog), (ui::Rect{0, 0, 957, 656}));
                         EXPECT_EQ(ui::qt::dialogWidget(dialog)->size(), QSize(957, 656));
                         EXPECT_EQ(ui::controlClientArea(dialog, kOkId), (ui::Rect{875, 607, 937, 638}));
                         // A press at a slider's client point moves it, scrolled or not.
                         QWidget* face = ui::qt::dialogWidget(dialog);
                         QTest::mousePress(face, Qt::LeftButton, Qt::NoModifier, QPoint(112 + 64, 25));
                         QTest::mouseRelease(face, Qt::LeftButton, Qt::NoModifier, QPoint(112 + 64, 25));
                       },
                       [](ui::Dialog& dialog) {
                         EXPECT_EQ(stateOf(SessionOf(dialog), kSunRadiusSlider).value, 47);
                         QScrollArea* scroller = scrollerOf(dialog);
                         QWidget* ok = ui::qt::controlWidget(dialog, kOkId);
                         scroller->ensureWidgetVisible(ok);
                         const QRect onScreen(ok->mapToGlobal(QPoint(0, 0)), ok->size());
                         EXPECT_TRUE(scroller->geometry().contains(onScreen))
                             << "scrolled into view: " << onScreen.x() << "," << onScreen.y();
                         EXPECT_GT(scroller->verticalScrollBar()->value(), 0);
                         EXPECT_EQ(ui::clientToScreen(dialog, {875, 607}), (ui::Point{onScreen.x(), onScreen.y()}))
                             << "client points follow the scrolling";
                         // Keys reach the dialog through the scrolling window: one nobody takes
                         // ends there, Enter means OK.
                         QTest::keyClick(ui::qt::controlWidget(dialog, 48), Qt::Key_X);
                         QTest::keyClick(scroller, Qt::Key_Return);
                       }}),
            kPiNoError);
  EXPECT_EQ(keptSettings().sunRadius, 47);
  EXPECT_EQ(dialogState->dialogResult, 1);
}

}  // namespace
}  // namespace corvantix::dialog
