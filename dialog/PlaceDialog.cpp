#include "dialog/PlaceDialog.h"

#include <algorithm>

namespace corvantix::dialog {

ui::Point dialogPlacement(const ui::Rect& area, int32_t windowWidth, int32_t windowHeight, bool hasSystemMenu,
                          const ui::ScreenMetrics& screen) {
  // Nudged left by the caption buttons, so the caption text rather than the frame looks centred.
  const int32_t button = screen.captionButtonWidth;
  const int32_t nudge = hasSystemMenu ? button : button - button / 3;
  int32_t x = area.left + std::max(0, ui::width(area) - windowWidth) / 2 - nudge;
  int32_t y = area.top + std::max(0, ui::height(area) - windowHeight) / 3;
  if (x + windowWidth > screen.width) x = screen.width - windowWidth;
  if (y + windowHeight > screen.height) y = screen.height - windowHeight;
  // Never past the left or top edge either: the caption must stay within reach.
  return {std::max(0, x), std::max(0, y)};
}

void placeDialog(ui::Dialog& dialog) {
  const ui::ScreenMetrics screen = ui::screenMetrics();
  ui::Rect area{0, 0, screen.width, screen.height};
  if (const ui::Dialog* owner = ui::ownerOf(dialog)) {
    const ui::Rect client = ui::dialogClientRect(*owner);
    const ui::Point topLeft = ui::clientToScreen(*owner, {client.left, client.top});
    area = {topLeft.x, topLeft.y, topLeft.x + ui::width(client), topLeft.y + ui::height(client)};
  }
  const ui::Rect window = ui::dialogWindowRect(dialog);
  ui::moveDialog(dialog,
                 dialogPlacement(area, ui::width(window), ui::height(window), ui::hasSystemMenu(dialog), screen));
}

}  // namespace corvantix::dialog
