// The pointer's shape and the tip beside it.
#include <QApplication>
#include <QCursor>
#include <QToolTip>

#include "platform/ui/CoreInternals.h"
#include "platform/ui/Tooltips.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/qt/QtWindow.h"

namespace corvantix::ui::native {

namespace {

QCursor cursorOf(const CursorState& state) {
  switch (state.shape) {
    case CursorShape::wait: return QCursor(Qt::WaitCursor);
    case CursorShape::picture: {
      const QImage image = qt::imageOf(state.picture.picture);
      if (!image.isNull()) return QCursor(QPixmap::fromImage(image), state.picture.hotX, state.picture.hotY);
      return QCursor(Qt::ArrowCursor);
    }
    case CursorShape::arrow: break;
  }
  return QCursor(Qt::ArrowCursor);
}

}  // namespace

void applyCursor(const CursorState& cursor) {
  if (!QCoreApplication::instance()) return;
  const QCursor shape = cursorOf(cursor);
  for (Dialog* dialog : liveDialogs())
    if (qt::DialogWindow* window = qt::windowOf(*dialog)) window->setCursor(shape);
}

void showTooltip(std::string_view text, Point screenPoint) {
  QToolTip::showText(QPoint(screenPoint.x, screenPoint.y), QString::fromUtf8(text.data(), qsizetype(text.size())),
                     nullptr, QRect(), kTooltipShowMs);
}

void hideTooltip() {
  if (QCoreApplication::instance()) QToolTip::hideText();
}

}  // namespace corvantix::ui::native
