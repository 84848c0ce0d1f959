// Qt's offscreen platform for headless dialog tests, with the one line it prints whenever a
// window asks for what a window manager would do left out; nothing else Qt prints is dropped.
#pragma once

#include <QtGlobal>
#include <cstdlib>

namespace corvantix {

inline void useOffscreenQt() {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static const QtMessageHandler qtDefault = qInstallMessageHandler(nullptr);
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!text.startsWith("This plugin does not support")) qtDefault(type, context, text);
  });
}

}  // namespace corvantix
