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

// A tip breaks its lines between words, as a window system's widest tip does; one line of
// a long explanation would run off the screen.
constexpr qsizetype kTipLineLength = 72;

QString wrapped(std::string_view text) {
  QString lines;
  qsizetype lineLength = 0;
  for (const QString& word : QString::fromUtf8(text.data(), qsizetype(text.size())).split(' ')) {
    if (lineLength > 0 && lineLength + 1 + word.size() > kTipLineLength) {
      lines += '\n';
      lineLength = 0;
    } else if (lineLength > 0) {
      lines += ' ';
      ++lineLength;
    }
    lines += word;
    lineLength += word.size();
  }
  return lines;
}

}  // namespace

void applyCursor(const CursorState& cursor) {
  if (!QCoreApplication::instance()) return;
  const QCursor shape = cursorOf(cursor);
  for (Dialog* dialog : liveDialogs())
    if (qt::DialogWindow* window = qt::windowOf(*dialog)) window->setCursor(shape);
}

void showTooltip(std::string_view text, Point screenPoint) {
  QToolTip::showText(QPoint(screenPoint.x, screenPoint.y), wrapped(text), nullptr, QRect(), kTooltipShowMs);
}

void hideTooltip() {
  if (QCoreApplication::instance()) QToolTip::hideText();
}

}  // namespace corvantix::ui::native
