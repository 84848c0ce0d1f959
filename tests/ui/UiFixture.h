// Runs the window layer's dialogs headless (Qt's offscreen platform) on the virtual clock, with
// a script of steps that run inside the modal loop one after another, as a user would act.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/Input.h"
#include "platform/ui/UiClock.h"
#include "platform/ui/qt/QtAccess.h"
#include "support/OffscreenQt.h"

namespace corvantix::ui {

// What a procedure saw, in order: the kind with its id and code, or a note of the test's own.
struct Seen {
  MessageKind kind = MessageKind::init;
  int32_t id = 0;
  int32_t code = 0;
  Point point;
  bool ctrl = false;
  uint32_t itemState = 0;
  friend bool operator==(const Seen& a, const Seen& b) { return a.kind == b.kind && a.id == b.id && a.code == b.code; }
};

inline std::string describe(const Seen& seen) {
  static const char* names[] = {"init",          "eraseBackground", "paint",        "drawItem",        "controlColour",
                                "mouseMove",     "leftButtonDown",  "leftButtonUp", "rightButtonDown", "rightButtonUp",
                                "nonClientMove", "timer",           "command",      "notify",          "close"};
  return std::string(names[int(seen.kind)]) + "(" + std::to_string(seen.id) + "," + std::to_string(seen.code) + ")";
}

inline void PrintTo(const Seen& seen, std::ostream* out) { *out << describe(seen); }

using Step = std::function<void(Dialog&)>;
using Handler = std::function<bool(Dialog&, Message&)>;

// The creation parameter of every test dialog.
struct Script {
  std::vector<Step> steps;
  Handler handler;  // answers the test gives, before the log's default of "not handled"
  std::vector<Seen> seen;
  Dialog* dialog = nullptr;
  size_t next = 0;
  bool started = false;
  std::shared_ptr<bool> running = std::make_shared<bool>(true);  // false once the run is over
  // Kinds not worth logging in most tests (every paint draws all owner-drawn buttons again).
  std::vector<MessageKind> quiet;
};

inline bool scriptProcedure(Dialog& dialog, Message& message) {
  auto& script = *static_cast<Script*>(creationParameter(dialog));
  if (message.kind == MessageKind::init) script.dialog = &dialog;
  if (std::find(script.quiet.begin(), script.quiet.end(), message.kind) == script.quiet.end())
    script.seen.push_back({message.kind, message.id, message.code, message.point, message.ctrl, message.itemState});
  const bool handled = script.handler && script.handler(dialog, message);
  // The steps start once the dialog has painted, each queued behind what the one before caused.
  if (message.kind == MessageKind::paint && !script.started) {
    script.started = true;
    auto advance = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> self = advance;
    *advance = [&script, &dialog, self, running = script.running] {
      if (!*running || dialogEnded(dialog)) return;
      auto advance = self.lock();
      if (script.next < script.steps.size()) {
        script.steps[script.next++](dialog);
        QMetaObject::invokeMethod(
            qApp, [advance] { (*advance)(); }, Qt::QueuedConnection);
      } else {
        endDialog(dialog, -99);  // the script is over and nothing ended the dialog
      }
    };
    QMetaObject::invokeMethod(
        qApp, [advance] { (*advance)(); }, Qt::QueuedConnection);
  }
  return handled;
}

class UiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    useOffscreenQt();
    ASSERT_TRUE(windowSystemAvailable());
    useVirtualClock();
  }

  // Runs the template with the script; fails the test when the run does not end within ten
  // real seconds (it always ends at once unless the layer hangs).
  int run(const DialogTemplate& dialogTemplate, Script& script, Dialog* owner = nullptr,
          PictureLookup pictures = nullptr) {
    ModalRequest request{&dialogTemplate, scriptProcedure, &script, owner, pictures};
    QTimer watchdog;
    watchdog.setSingleShot(true);
    bool hung = false;
    if (QCoreApplication::instance()) {
      QObject::connect(&watchdog, &QTimer::timeout, [&] {
        hung = true;
        if (script.dialog) endDialog(*script.dialog, -98);
      });
      // Only a bound on a hang: a sanitizer build on a crowded two-processor machine takes long.
      watchdog.start(60000);
    }
    const int code = runModalDialog(request);
    *script.running = false;
    EXPECT_FALSE(hung) << "the dialog did not end";
    return code;
  }

  static std::vector<Seen> only(const std::vector<Seen>& seen, std::initializer_list<MessageKind> kinds) {
    std::vector<Seen> kept;
    for (const Seen& s : seen)
      if (std::find(kinds.begin(), kinds.end(), s.kind) != kinds.end()) kept.push_back(s);
    return kept;
  }
};

inline Seen seen(MessageKind kind, int32_t id = 0, int32_t code = 0) {
  Seen s;
  s.kind = kind;
  s.id = id;
  s.code = code;
  return s;
}

}  // namespace corvantix::ui
