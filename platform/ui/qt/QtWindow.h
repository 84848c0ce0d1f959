// The adapter's widgets: a dialog's window shows its face and turns Qt's input into the
// layer's messages; controls other than statics and owner-drawn buttons are real widgets.
#pragma once

#include <QEventLoop>
#include <QWidget>

#include "platform/ui/DialogRecords.h"
#include "platform/ui/qt/QtAccess.h"

namespace corvantix::ui::qt {

class DialogWindow : public QWidget {
 public:
  DialogWindow(Dialog& dialog, QWidget* parent);
  Dialog& dialog;
  QEventLoop* loop = nullptr;   // the modal run's, while it runs
  QPoint faceOffset;            // where the face's origin sits in the widget (a file dialog's area)
  QPoint lastPointer;           // in face pixels, as the last mouse event had it
  QWidget* scroller = nullptr;  // the scrolling window that holds it on a screen too small for it

  // The window on the screen: the scroller, or this.
  QWidget* frame();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void mouse(QMouseEvent* event, bool press);
};

DialogWindow* windowOf(const Dialog& dialog);
QWidget* widgetOf(const Control& control);

// Made by createWindow for every widget control; syncControl keeps them in line.
void makeControlWidget(DialogWindow& window, Control& control);

QImage imageOf(const Picture& picture);

}  // namespace corvantix::ui::qt
