// The Qt widgets behind the layer's dialogs, for tests that drive them with real Qt events.
#pragma once

#include <QWidget>

#include "platform/ui/Dialog.h"

namespace corvantix::ui::qt {

QWidget* dialogWidget(Dialog& dialog);
QWidget* controlWidget(Dialog& dialog, int32_t id);  // null for controls drawn on the face

}  // namespace corvantix::ui::qt
