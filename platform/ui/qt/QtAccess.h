// The Qt widgets behind the layer's dialogs, for tests that drive them with real Qt events. The
// module exports these, so a test linking it reaches the widgets of the module the layer loaded.
#pragma once

#include <QFont>
#include <QWidget>

#include "platform/ui/Dialog.h"

namespace corvantix::ui::qt {

[[gnu::visibility("default")]] QWidget* dialogWidget(Dialog& dialog);
[[gnu::visibility("default")]] QWidget* controlWidget(Dialog& dialog, int32_t id);  // null for face controls
// The dialog whose window widget is this one, null for any other widget.
[[gnu::visibility("default")]] Dialog* dialogOfWidget(QWidget* widget);
[[gnu::visibility("default")]] const QFont& dialogFont();

}  // namespace corvantix::ui::qt
