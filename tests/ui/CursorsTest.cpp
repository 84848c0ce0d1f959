// Cursors: the arrow, the wait cursor, and pictures with their hot spots, on every dialog.
#include <QBitmap>

#include "platform/ui/Cursors.h"
#include "tests/ui/TestPictures.h"
#include "tests/ui/TestTemplates.h"
#include "tests/ui/UiFixture.h"

namespace corvantix::ui {
namespace {

class Cursors : public UiTest {};

TEST_F(Cursors, ShapesAndPictureCursorsWithTheirHotSpots) {
  const Picture hand = quarteredPicture(32, 32);
  Script script;
  script.steps = {[&](Dialog& dialog) {
    QWidget* window = qt::dialogWidget(dialog);
    setCursor(CursorShape::wait);
    EXPECT_EQ(window->cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(currentCursor().shape, CursorShape::wait);
    setCursor(CursorPicture{hand, 8, 8});
    EXPECT_EQ(window->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(window->cursor().hotSpot(), QPoint(8, 8));
    EXPECT_EQ(window->cursor().pixmap().toImage().pixelColor(31, 0), QColor(0, 255, 0));
    setCursor(CursorPicture{hand, 2, 1});
    EXPECT_EQ(window->cursor().hotSpot(), QPoint(2, 1));
    // A dialog that opens meanwhile takes the cursor in force.
    Script inner;
    inner.steps = {[](Dialog& innerDialog) {
      EXPECT_EQ(qt::dialogWidget(innerDialog)->cursor().hotSpot(), QPoint(2, 1));
      setCursor(CursorShape::arrow);
      endDialog(innerDialog, 1);
    }};
    run(kSmallDialog, inner);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
    setCursor(CursorPicture{});  // a cursor that could not be loaded: the arrow
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
    endDialog(dialog, 1);
  }};
  run(kTestDialog, script);
}

}  // namespace
}  // namespace corvantix::ui
