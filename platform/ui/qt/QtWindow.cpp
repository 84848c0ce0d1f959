#include "platform/ui/qt/QtWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "platform/ui/Dialog.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/qt/QtAccess.h"

namespace corvantix::ui::qt {

namespace {

bool ctrlIn(const QInputEvent* event) { return event->modifiers() & Qt::ControlModifier; }

Qt::WindowFlags flagsFor(const Dialog& dialog) {
  if (dialog.child) return Qt::Widget;
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
  if (dialog.dialogTemplate->style & kStyleCaption)
    flags |= Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  else
    flags |= Qt::FramelessWindowHint;
  return flags;
}

}  // namespace

DialogWindow::DialogWindow(Dialog& d, QWidget* parent) : QWidget(parent, flagsFor(d)), dialog(d) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  setFont(dialogFont());
  if (!dialog.child)
    setWindowTitle(QString::fromUtf8(dialog.dialogTemplate->caption ? dialog.dialogTemplate->caption : ""));
  setFixedSize(dialog.clientWidth, dialog.clientHeight);
}

void DialogWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QImage face(dialog.face.data(), dialog.clientWidth, dialog.clientHeight, dialog.clientWidth * 4,
                    QImage::Format_RGBA8888);
  const QRect area = event->rect();
  painter.drawImage(area, face, area.translated(faceOffset));
}

void DialogWindow::mouse(QMouseEvent* event, bool press) {
  const QPoint at = event->position().toPoint() + faceOffset;
  lastPointer = at;
  MessageKind kind = MessageKind::mouseMove;
  if (event->button() == Qt::LeftButton)
    kind = press ? MessageKind::leftButtonDown : MessageKind::leftButtonUp;
  else if (event->button() == Qt::RightButton)
    kind = press ? MessageKind::rightButtonDown : MessageKind::rightButtonUp;
  else if (event->type() != QEvent::MouseMove)
    return;
  mouseInput(dialog, kind, {at.x(), at.y()}, ctrlIn(event));
}

void DialogWindow::mouseMoveEvent(QMouseEvent* event) { mouse(event, false); }
void DialogWindow::mousePressEvent(QMouseEvent* event) { mouse(event, true); }
void DialogWindow::mouseReleaseEvent(QMouseEvent* event) { mouse(event, false); }
// A second press counts as a press, as it does for windows that take no double clicks.
void DialogWindow::mouseDoubleClickEvent(QMouseEvent* event) { mouse(event, true); }

void DialogWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: enterPressed(dialog); break;
    case Qt::Key_Escape: escapePressed(dialog); break;
    case Qt::Key_Control: ctrlChanged(true); break;
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
}

void DialogWindow::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Control) ctrlChanged(false);
  QWidget::keyReleaseEvent(event);
}

void DialogWindow::closeEvent(QCloseEvent* event) {
  // The window goes only through endDialog; the close box is a request to the procedure.
  event->ignore();
  if (isEnabled()) closeRequested(dialog);
}

void DialogWindow::leaveEvent(QEvent* event) {
  if (!dialog.ended) {
    Message message;
    message.kind = MessageKind::nonClientMouseMove;
    message.point = {lastPointer.x(), lastPointer.y()};
    sendMessage(dialog, message);
  }
  QWidget::leaveEvent(event);
}

DialogWindow* windowOf(const Dialog& dialog) { return static_cast<DialogWindow*>(dialog.native); }
QWidget* widgetOf(const Control& control) { return static_cast<QWidget*>(control.native); }

QImage imageOf(const Picture& picture) {
  if (!picture.rgba || picture.width <= 0 || picture.height <= 0) return {};
  return QImage(picture.rgba, picture.width, picture.height, picture.width * 4, QImage::Format_RGBA8888).copy();
}

QWidget* dialogWidget(Dialog& dialog) { return windowOf(dialog); }

QWidget* controlWidget(Dialog& dialog, int32_t id) {
  const Control* control = findControl(dialog, id);
  return control ? widgetOf(*control) : nullptr;
}

}  // namespace corvantix::ui::qt

namespace corvantix::ui::native {

void createWindow(Dialog& dialog) {
  auto* window = new qt::DialogWindow(dialog, nullptr);
  dialog.native = window;
  // Above the host application's window, as its own dialogs are; the foreign window's stand-in
  // goes with the dialog's.
  if (!dialog.child && !ownerOf(dialog) && hostWindow() && QGuiApplication::platformName() == "xcb") {
    window->winId();
    if (QWindow* host = QWindow::fromWinId(WId(hostWindow()))) {
      static_cast<QObject*>(host)->setParent(window);
      window->windowHandle()->setTransientParent(host);
    }
  }
  for (Control& control : dialog.controls)
    if (control.controlClass != ControlClass::staticText) qt::makeControlWidget(*window, control);
}

void destroyWindow(Dialog& dialog) {
  delete qt::windowOf(dialog);
  dialog.native = nullptr;
  for (Control& control : dialog.controls) control.native = nullptr;
}

void showWindow(Dialog& dialog, bool visible) {
  qt::DialogWindow* window = qt::windowOf(dialog);
  if (!window) return;
  if (!visible) {
    window->hide();
    return;
  }
  window->show();
  if (!dialog.child) {
    window->raise();
    window->activateWindow();
  }
}

void setWindowEnabled(Dialog& dialog, bool enabled) {
  if (qt::DialogWindow* window = qt::windowOf(dialog)) window->setEnabled(enabled);
}

Rect windowRect(const Dialog& dialog) {
  const qt::DialogWindow* window = qt::windowOf(dialog);
  if (!window) return {};
  const QRect frame = dialog.child ? QRect(window->mapToGlobal(QPoint(0, 0)), window->size()) : window->frameGeometry();
  return {frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

Point clientOrigin(const Dialog& dialog) {
  const qt::DialogWindow* window = qt::windowOf(dialog);
  if (!window) return {};
  const QPoint origin = window->mapToGlobal(QPoint(0, 0)) - window->faceOffset;
  return {origin.x(), origin.y()};
}

void moveWindow(Dialog& dialog, Point windowTopLeft) {
  qt::DialogWindow* window = qt::windowOf(dialog);
  if (window && !dialog.child) window->move(windowTopLeft.x, windowTopLeft.y);
}

void resizeClient(Dialog& dialog) {
  if (qt::DialogWindow* window = qt::windowOf(dialog)) window->setFixedSize(dialog.clientWidth, dialog.clientHeight);
}

void raiseWindow(Dialog& dialog) {
  qt::DialogWindow* window = qt::windowOf(dialog);
  if (!window || dialog.child) return;
  window->raise();
  window->activateWindow();
}

void repaintWindow(Dialog& dialog) {
  if (qt::DialogWindow* window = qt::windowOf(dialog)) window->repaint();
}

void refreshFace(Dialog& dialog, const Rect& rect) {
  if (qt::DialogWindow* window = qt::windowOf(dialog))
    window->update(QRect(rect.left, rect.top, width(rect), height(rect)).translated(-window->faceOffset));
}

int32_t focusedControl(const Dialog& dialog) {
  const QWidget* focus = QApplication::focusWidget();
  for (const Control& control : dialog.controls)
    if (focus && control.native == focus) return control.id;
  return -1;
}

void setCapture(Dialog* dialog) {
  static qt::DialogWindow* grabbing = nullptr;
  if (grabbing) grabbing->releaseMouse();
  grabbing = dialog ? qt::windowOf(*dialog) : nullptr;
  if (grabbing) grabbing->grabMouse();
}

}  // namespace corvantix::ui::native
