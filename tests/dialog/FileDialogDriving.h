// Acting on the windows a dialog command opens inside its own loop: file dialogs and the small
// windows of the layer, found as the user sees them, and driven with real key and mouse events.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <functional>
#include <string>

namespace corvantix::dialog {

// Runs act once a window passes the test (inside the loop that shows it).
inline void whenWindow(std::function<bool(QWidget&)> test, std::function<void(QWidget&)> act, int triesLeft = 400) {
  QMetaObject::invokeMethod(
      qApp,
      [test, act, triesLeft] {
        for (QWidget* window : QApplication::topLevelWidgets())
          if (window->isVisible() && test(*window)) {
            act(*window);
            return;
          }
        if (triesLeft > 0)
          whenWindow(test, act, triesLeft - 1);
        else
          ADD_FAILURE() << "the window did not come up";
      },
      Qt::QueuedConnection);
}

inline void whenFileDialog(std::function<void(QFileDialog&)> act) {
  whenWindow([](QWidget& window) { return qobject_cast<QFileDialog*>(&window) != nullptr; },
             [act](QWidget& window) {
               auto& fileDialog = static_cast<QFileDialog&>(window);
               fileDialog.activateWindow();
               EXPECT_TRUE(QTest::qWaitForWindowActive(&fileDialog));
               act(fileDialog);
             });
}

inline void whenTitled(const QString& title, std::function<void(QWidget&)> act) {
  whenWindow([title](QWidget& window) { return window.windowTitle() == title; }, act);
}

inline QLineEdit& fileNameEdit(QFileDialog& fileDialog) { return *fileDialog.findChild<QLineEdit*>("fileNameEdit"); }

inline void typeAndEnter(QFileDialog& fileDialog, const std::string& name) {
  QLineEdit& edit = fileNameEdit(fileDialog);
  edit.setFocus();
  edit.selectAll();
  QTest::keyClicks(&edit, QString::fromStdString(name));
  QTest::keyClick(&edit, Qt::Key_Return);
}

// Clicks an entry of the dialog's list once the folder's model lists it.
inline void clickEntry(QFileDialog& fileDialog, const std::string& path) {
  auto* model = fileDialog.findChild<QFileSystemModel*>();
  auto* list = fileDialog.findChild<QListView*>("listView");
  const QModelIndex item = model->index(QString::fromStdString(path));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return list->visualRect(model->index(QString::fromStdString(path))).isValid(); }, 5000))
      << path << " is not listed";
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(item).center());
}

}  // namespace corvantix::dialog
