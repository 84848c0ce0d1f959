// The main dialog opened the way an editor opens it: the engine runs Parameters, Prepare and
// Start through PluginMain (the plug-in's code linked in), and a script of steps runs inside the
// dialog's modal loop, on Qt's offscreen platform and the window layer's virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "composite/InProcessPlugin.h"
#include "dialog/DialogSession.h"
#include "golden/PluginRun.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/UiClock.h"
#include "platform/ui/qt/QtAccess.h"
#include "settings/SettingsDefaults.h"
#include "support/OffscreenQt.h"

namespace corvantix::dialog {

using Step = std::function<void(ui::Dialog&)>;

inline QWindow* windowOf(ui::Dialog& dialog) { return ui::qt::dialogWidget(dialog)->windowHandle(); }
inline QPoint qpoint(ui::Point p) { return {p.x, p.y}; }

inline void press(ui::Dialog& dialog, ui::Point at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::mouseMove(windowOf(dialog), qpoint(at));
  QTest::mousePress(windowOf(dialog), Qt::LeftButton, modifiers, qpoint(at));
}
inline void moveTo(ui::Dialog& dialog, ui::Point at) { QTest::mouseMove(windowOf(dialog), qpoint(at)); }
inline void release(ui::Dialog& dialog, ui::Point at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::mouseRelease(windowOf(dialog), Qt::LeftButton, modifiers, qpoint(at));
}
inline void click(ui::Dialog& dialog, int32_t id) {
  QTest::mouseClick(ui::qt::controlWidget(dialog, id), Qt::LeftButton);
}
// Replaces a value field's text by typing, as a user does.
inline void typeInto(ui::Dialog& dialog, int32_t fieldId, const std::string& text) {
  QWidget* field = ui::qt::controlWidget(dialog, fieldId);
  field->setFocus();
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_Delete);
  QTest::keyClicks(field, QString::fromStdString(text));
}
inline std::string fieldText(ui::Dialog& dialog, int32_t fieldId) {
  return static_cast<QLineEdit*>(ui::qt::controlWidget(dialog, fieldId))->text().toStdString();
}

inline SettingsRecord defaultSettings() {
  SettingsRecord settings{};
  prepareSettings(settings);
  return settings;
}

class MainDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    useOffscreenQt();
#ifdef OFFSCREEN_SCREEN
    // The screen the program's tests run on: the dialog fits it, or (a small one) does not.
    ::setenv("QT_QPA_PLATFORM", "offscreen:configfile=" OFFSCREEN_SCREEN, 1);
#endif
    ASSERT_TRUE(ui::windowSystemAvailable());
    ui::useVirtualClock();
  }

  void SetUp() override {
    // Tests of one program run side by side: each keeps its cache and undo files to itself.
    const char* base = std::getenv("XDG_CACHE_HOME");
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string cache = std::string(base ? base : "/tmp") + "/" + test->name();
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    std::string error;
    ASSERT_TRUE(plugin.open(error)) << error;
    plugin.engine->controls.playInfo = kPiPlayDisplay;
    // No larger than one render task, so that each preview render asks the host for one block.
    plugin.engine->document = hosts::rampDocument(120, 90, kPiModeRgb);
  }

  // A whole filter run with the dialog; the steps run once it shows, each after the events the
  // one before caused. The last step must close the dialog.
  PiResult runDialog(std::vector<Step> steps) {
    hosts::setEngineDescriptor(*plugin.engine, hosts::scriptingDescriptor(opening));
    auto alive = std::make_shared<bool>(true);
    auto next = std::make_shared<size_t>(0);
    auto tick = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> self = tick;
    *tick = [this, alive, next, self, &steps] {
      if (!*alive) return;
      RunState* run = callContext.runState;
      ui::Dialog* dialog = run ? run->dialog.window : nullptr;
      if (dialog && ui::qt::dialogWidget(*dialog)->isVisible() && *next < steps.size()) {
        dialogState = &run->dialog;
        steps[(*next)++](*dialog);
        dialogSeen = true;
      }
      if (*next < steps.size() || !dialogSeen)
        if (auto again = self.lock())
          QMetaObject::invokeMethod(
              qApp, [again] { (*again)(); }, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(
        qApp, [tick] { (*tick)(); }, Qt::QueuedConnection);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    bool hung = false;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
      hung = true;
      if (callContext.runState && callContext.runState->dialog.window)
        ui::endDialog(*callContext.runState->dialog.window, -98);
    });
    // Only a bound on a hang: a sanitizer build on a crowded two-processor machine takes long.
    watchdog.start(120000);
    const PiResult result = hosts::engineRun(*plugin.engine, true);
    *alive = false;
    EXPECT_FALSE(hung) << "the dialog did not end";
    EXPECT_EQ(*next, steps.size()) << "not every step ran";
    return result;
  }

  // The settings record as the host keeps it after the run.
  SettingsRecord keptSettings() {
    const std::span<uint8_t> data =
        hosts::engineHandleData(*plugin.engine, hosts::engineParametersHandle(*plugin.engine));
    SettingsRecord settings{};
    if (data.size() >= sizeof settings) std::memcpy(&settings, data.data(), sizeof settings);
    return settings;
  }

  // Preview renders so far (the final render asks for blocks too, after the dialog).
  int32_t renders() const { return plugin.engine->counters.advanceStateCalls; }

  hosts::InProcessPlugin plugin;
  SettingsRecord opening = defaultSettings();  // the settings every run opens the dialog with
  bool dialogSeen = false;
  DialogRunState* dialogState = nullptr;  // the last run's, which outlives its dialog
};

}  // namespace corvantix::dialog
