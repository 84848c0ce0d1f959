// Where every dialog of the plug-in goes on screen: centred across its owner (the screen when it
// has none), a third of the way down, and kept on screen.
#pragma once

#include "platform/ui/Dialog.h"

namespace corvantix::dialog {

// The window's top left for a window of windowWidth x windowHeight over the area (screen
// coordinates). A window larger than the screen goes to 0 on that axis.
ui::Point dialogPlacement(const ui::Rect& area, int32_t windowWidth, int32_t windowHeight, bool hasSystemMenu,
                          const ui::ScreenMetrics& screen);

// Moves the dialog there over its owner's client area or the screen; size and stacking unchanged.
void placeDialog(ui::Dialog& dialog);

}  // namespace corvantix::dialog
