/*
 * Shows a dialog as a Qt window that paints the dialog's RGBA face and passes mouse, key, close
 * and leave events on to the dialog's input code. createWindow makes the DialogWindow, stores it
 * in dialog.native, adds the control widgets and, when the face is too large for the screen, puts
 * the window inside a DialogScroller. From then on position, stacking and visibility go through
 * frame(), the scroller if there is one, while painting and client coordinates stay with the
 * DialogWindow. destroyWindow deletes the frame with all it holds and clears the native pointers,
 * and the functions here test for that null.
 */
#include "platform/ui/qt/QtWindow.h"

#include <xcb/xproto.h>

#include <algorithm>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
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
  // CustomizeWindowHint turns off Qt's default decorations, so a title bar and close box appear
  // only when asked for below.
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
  if (dialog.dialogTemplate->style & kStyleCaption)
    flags |= Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  else
    flags |= Qt::FramelessWindowHint;
  return flags;
}

// A dialog larger than the screen's work area is shown in a window of the largest size that
// fits, which scrolls the face; the face and its controls keep their client coordinates.
class DialogScroller : public QScrollArea {
 public:
  // Flags and title are copied before setWidget, which makes the window a child of the viewport
  // and so takes its top-level flags away. The scroller then owns the window and deletes it along
  // with itself.
  explicit DialogScroller(DialogWindow& window) : window_(window) {
    setWindowFlags(window.windowFlags());
    setWindowTitle(window.windowTitle());
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(false);
    setWidget(&window);
  }
  DialogWindow& dialogWindow() const { return window_; }

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    if (isEnabled()) closeRequested(window_.dialog);
  }
  // Keys no control took, Enter and Escape among them, as the dialog's own window has them. What
  // the window does not take comes back up here: it stops.
  void keyPressEvent(QKeyEvent* event) override { forward(event); }
  void keyReleaseEvent(QKeyEvent* event) override { forward(event); }

 private:
  // A key the window ignores climbs through the viewport to this scroller again while sendEvent is
  // still running; forwarding_ is true then, and the nested call ends the round.
  void forward(QKeyEvent* event) {
    if (forwarding_) {
      event->ignore();
      return;
    }
    forwarding_ = true;
    QCoreApplication::sendEvent(&window_, event);
    forwarding_ = false;
  }
  DialogWindow& window_;
  bool forwarding_ = false;
};

// Another program can destroy a dialog's window on the X server: the run must not go on
// without one, so the dialog ends as its close box would end it.
class ForeignDestruction : public QAbstractNativeEventFilter {
 public:
  // Returns false in every case, so Qt handles the event as well. The message may be cast only
  // after the type check, since its layout depends on the platform.
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client with SendEvent; the mask leaves the event's
    // type.
    if ((event->response_type & 0x7F) != XCB_DESTROY_NOTIFY) return false;
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* window = dynamic_cast<DialogWindow*>(widget);
      // A DialogWindow inside a scroller is not top-level itself, so it is reached through the
      // scroller.
      if (auto* scroller = dynamic_cast<DialogScroller*>(widget)) window = &scroller->dialogWindow();
      // internalWinId returns 0 for a widget without a native window, where winId would create
      // one.
      if (window && !window->dialog.child && window->frame()->internalWinId() == WId(destroyed->window)) {
        windowDestroyed(window->dialog);
        // The list is a snapshot taken before windowDestroyed ran, so it is not read any further.
        break;
      }
    }
    return false;
  }
};

// createWindow calls this for each dialog; the static pointer makes sure the filter is installed
// once.
void watchForeignDestruction() {
  static ForeignDestruction* watcher = nullptr;
  if (watcher || !QCoreApplication::instance()) return;
  watcher = new ForeignDestruction;  // lives as long as the application
  QCoreApplication::instance()->installNativeEventFilter(watcher);
}

// The frame a window manager adds, as far as Qt knows it; before the window has shown, a title bar.
QSize frameExtra(QWidget& frame) {
  const QSize known = frame.frameGeometry().size() - frame.size();
  // QSize::isEmpty is true when either side is zero. Before showing, such a size counts as
  // unknown; once visible it is used as measured, so a frameless window gets no extra.
  if (frame.isVisible() || !known.isEmpty()) return known;
  return {0, QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight)};
}

// Wraps the window in a scroller the first time its face does not fit. The scroller is then kept,
// and later calls only set its size, even if the face would fit again.
void fitToWorkArea(DialogWindow& window) {
  if (window.dialog.child) return;
  const QScreen* screen = window.frame()->screen();
  if (!screen) return;
  const QSize room = screen->availableGeometry().size() - frameExtra(*window.frame());
  const QSize face = window.size();
  if (!window.scroller && face.width() <= room.width() && face.height() <= room.height()) return;
  if (!window.scroller) window.scroller = new DialogScroller(window);
  // A scroll bar takes room from the other direction.
  const int bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // With room for 1000 by 700 and a bar of 16, a face of 900 by 800 needs only the vertical bar,
  // as 916 still fits, and the scroller becomes 916 by 700. A face 990 wide would need 1006, so it
  // gets both bars and 1000 by 700.
  bool across = face.width() > room.width(), down = face.height() > room.height();
  if (across && !down) down = face.height() + bar > room.height();
  if (down && !across) across = face.width() + bar > room.width();
  window.scroller->setFixedSize(std::min(face.width() + (down ? bar : 0), room.width()),
                                std::min(face.height() + (across ? bar : 0), room.height()));
}

// Once shown its frame is known: the window shrinks to fit with it, and stays on the screen.
void refitShown(DialogWindow& window) {
  fitToWorkArea(window);
  QWidget& frame = *window.scroller;
  const QRect room = frame.screen()->availableGeometry();
  const QRect now = frame.frameGeometry();
  // QRect::right() is the last pixel inside, hence the + 1: for a room from 0 to 999 and a frame
  // 300 wide, left may be at most 700. The inner max keeps the upper bound from falling below the
  // lower, which std::clamp requires, and holds a frame that is too wide at the left edge.
  const int left = std::clamp(now.left(), room.left(), std::max(room.left(), room.right() + 1 - now.width()));
  const int top = std::clamp(now.top(), room.top(), std::max(room.top(), room.bottom() + 1 - now.height()));
  if (left != now.left() || top != now.top()) frame.move(left, top);
}

}  // namespace

QWidget* DialogWindow::frame() { return scroller ? scroller : this; }

DialogWindow::DialogWindow(Dialog& d, QWidget* parent) : QWidget(parent, flagsFor(d)), dialog(d) {
  // paintEvent fills the whole update area from the face, so Qt need not erase it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, moves would arrive only while a button is held.
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  setFont(dialogFont());
  if (!dialog.child)
    setWindowTitle(QString::fromUtf8(dialog.dialogTemplate->caption ? dialog.dialogTemplate->caption : ""));
  // A fixed size keeps the user from resizing the window; addChildArea later narrows it to the
  // part of the face it shows.
  setFixedSize(dialog.clientWidth, dialog.clientHeight);
}

void DialogWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // The image uses the face's own bytes without a copy, so the buffer must hold clientWidth *
  // clientHeight * 4 bytes while this paints.
  const QImage face(dialog.face.data(), dialog.clientWidth, dialog.clientHeight, dialog.clientWidth * 4,
                    QImage::Format_RGBA8888);
  const QRect area = event->rect();
  // With an offset of 200, the widget's column 10 shows the face's column 210.
  painter.drawImage(area, face, area.translated(faceOffset));
}

void DialogWindow::mouse(QMouseEvent* event, bool press) {
  // The dialog gets face coordinates, so the offset paintEvent applies is added here too.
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
    // QWidget ignores the key, so Qt offers it to the parent; the return skips the accept below.
    default: QWidget::keyPressEvent(event); return;
  }
  // Accepting keeps Enter and Escape from the parents, such as the file dialog around a child
  // area, which would act on them itself.
  event->accept();
}

void DialogWindow::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Control) ctrlChanged(false);
  QWidget::keyReleaseEvent(event);
}

void DialogWindow::closeEvent(QCloseEvent* event) {
  // The window goes only through endDialog; the close box is a request to the procedure.
  event->ignore();
  // While setWindowEnabled has the window disabled, no close request is passed on.
  if (isEnabled()) closeRequested(dialog);
}

void DialogWindow::leaveEvent(QEvent* event) {
  // A leave event carries no position, so the last one seen by mouse() is sent, in face
  // coordinates. An ended dialog gets no more messages.
  if (!dialog.ended) {
    Message message;
    message.kind = MessageKind::nonClientMouseMove;
    message.point = {lastPointer.x(), lastPointer.y()};
    sendMessage(dialog, message);
  }
  QWidget::leaveEvent(event);
}

// static_cast checks nothing at run time: dialog.native must hold a DialogWindow pointer and
// control.native a QWidget pointer, as createWindow, addChildArea and makeControlWidget store
// them.
DialogWindow* windowOf(const Dialog& dialog) { return static_cast<DialogWindow*>(dialog.native); }
QWidget* widgetOf(const Control& control) { return static_cast<QWidget*>(control.native); }

QImage imageOf(const Picture& picture) {
  if (!picture.rgba || picture.width <= 0 || picture.height <= 0) return {};
  // An image built over a foreign buffer does not own it; copy() lets the result outlive the
  // picture's pixels.
  return QImage(picture.rgba, picture.width, picture.height, picture.width * 4, QImage::Format_RGBA8888).copy();
}

// Gives the widget with the face, not the scroller that may surround it.
QWidget* dialogWidget(Dialog& dialog) { return windowOf(dialog); }

// Null both for an unknown id and for a control that has no widget.
QWidget* controlWidget(Dialog& dialog, int32_t id) {
  const Control* control = findControl(dialog, id);
  return control ? widgetOf(*control) : nullptr;
}

Dialog* dialogOfWidget(QWidget* widget) {
  auto* window = dynamic_cast<DialogWindow*>(widget);
  return window ? &window->dialog : nullptr;
}

}  // namespace corvantix::ui::qt

namespace corvantix::ui::native {

namespace {

// Above the host application's window, as its own dialogs are: the window on screen (the face's,
// or the scrolling one that holds it) is made transient for it, and the foreign window's stand-in
// goes with it.
void keepAboveHostWindow(qt::DialogWindow& window) {
  const Dialog& dialog = window.dialog;
  // The host window's id is an X window id, so it has a meaning only on xcb. A dialog with an
  // owner and a child area are left out.
  if (dialog.child || ownerOf(dialog) || !hostWindow() || QGuiApplication::platformName() != "xcb") return;
  QWidget* frame = window.frame();
  // Forces the native window into being, so that windowHandle() is not null below.
  frame->winId();
  if (QWindow* host = QWindow::fromWinId(WId(hostWindow()))) {
    // The cast picks QObject's setParent, which only ties lifetimes; QWindow's own would embed the
    // window in another.
    static_cast<QObject*>(host)->setParent(frame);
    frame->windowHandle()->setTransientParent(host);
  }
}

}  // namespace

void createWindow(Dialog& dialog) {
  qt::watchForeignDestruction();
  auto* window = new qt::DialogWindow(dialog, nullptr);
  // Set before the controls are made, since syncControl reads faceOffset through it.
  dialog.native = window;
  for (Control& control : dialog.controls)
    if (control.controlClass != ControlClass::staticText) qt::makeControlWidget(*window, control);
  // Comes before keepAboveHostWindow, because a new scroller changes which widget is the frame.
  qt::fitToWorkArea(*window);
  keepAboveHostWindow(*window);
}

void destroyWindow(Dialog& dialog) {
  // Deleting the frame deletes the control widgets as well, so their pointers are cleared below. A
  // second call does nothing more.
  if (qt::DialogWindow* window = qt::windowOf(dialog)) delete window->frame();
  dialog.native = nullptr;
  for (Control& control : dialog.controls) control.native = nullptr;
}

void showWindow(Dialog& dialog, bool visible) {
  qt::DialogWindow* window = qt::windowOf(dialog);
  if (!window) return;
  QWidget* frame = window->frame();
  if (!visible) {
    frame->hide();
    return;
  }
  frame->show();
  if (!dialog.child) {
    // The real frame size is known only after show(), so this cannot come earlier.
    if (window->scroller) qt::refitShown(*window);
    frame->raise();
    frame->activateWindow();
  }
}

void setWindowEnabled(Dialog& dialog, bool enabled) {
  if (qt::DialogWindow* window = qt::windowOf(dialog)) window->frame()->setEnabled(enabled);
}

Rect windowRect(const Dialog& dialog) {
  qt::DialogWindow* window = qt::windowOf(dialog);
  if (!window) return {};
  const QRect frame =
      dialog.child ? QRect(window->mapToGlobal(QPoint(0, 0)), window->size()) : window->frame()->frameGeometry();
  // Right and bottom lie one past the last pixel: left 100 and width 300 give 400, where
  // QRect::right() would say 399.
  return {frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
}

Point clientOrigin(const Dialog& dialog) {
  const qt::DialogWindow* window = qt::windowOf(dialog);
  if (!window) return {};
  // Where the face's point (0, 0) lies on the screen, even if it is not shown: a widget at 500
  // with an offset of 200 gives 300.
  const QPoint origin = window->mapToGlobal(QPoint(0, 0)) - window->faceOffset;
  return {origin.x(), origin.y()};
}

void moveWindow(Dialog& dialog, Point windowTopLeft) {
  qt::DialogWindow* window = qt::windowOf(dialog);
  // A child area is placed by the layout of the dialog around it and is not moved.
  if (window && !dialog.child) window->frame()->move(windowTopLeft.x, windowTopLeft.y);
}

void resizeClient(Dialog& dialog) {
  qt::DialogWindow* window = qt::windowOf(dialog);
  if (!window) return;
  // The new size must be set first, since fitToWorkArea reads it from the window.
  window->setFixedSize(dialog.clientWidth, dialog.clientHeight);
  qt::fitToWorkArea(*window);
}

void raiseWindow(Dialog& dialog) {
  qt::DialogWindow* window = qt::windowOf(dialog);
  if (!window || dialog.child) return;
  window->frame()->raise();
  window->frame()->activateWindow();
}

// repaint() draws before it returns, while the update() in refreshFace leaves the drawing to the
// event loop.
void repaintWindow(Dialog& dialog) {
  if (qt::DialogWindow* window = qt::windowOf(dialog)) window->repaint();
}

void refreshFace(Dialog& dialog, const Rect& rect) {
  if (qt::DialogWindow* window = qt::windowOf(dialog))
    window->update(QRect(rect.left, rect.top, width(rect), height(rect)).translated(-window->faceOffset));
}

int32_t focusedControl(const Dialog& dialog) {
  const QWidget* focus = QApplication::focusWidget();
  // Controls without a widget have a null native, which would match a null focus if it were not
  // tested first.
  for (const Control& control : dialog.controls)
    if (focus && control.native == focus) return control.id;
  return -1;
}

// Qt's grab belongs to a widget, so the last one is remembered and released before another grabs;
// null only releases.
void setCapture(Dialog* dialog) {
  static qt::DialogWindow* grabbing = nullptr;
  if (grabbing) grabbing->releaseMouse();
  grabbing = dialog ? qt::windowOf(*dialog) : nullptr;
  if (grabbing) grabbing->grabMouse();
}

}  // namespace corvantix::ui::native
