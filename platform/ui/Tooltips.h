// Tooltips: a tip shows when the pointer has rested on a tool for a while; its text is asked
// of the dialog's procedure each time (notify kNotifyTooltipText), and an empty answer shows none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/Message.h"

namespace corvantix::ui {

constexpr int32_t kTooltipDelayMs = 500;
constexpr int32_t kTooltipShowMs = 5000;

// A tool that watches the control's own mouse input; the text request names the control.
void addControlTooltip(Dialog& dialog, int32_t id);
// One tool over the whole client area, fed by relayToTooltip; the text request names id 0.
void addDialogTooltip(Dialog& dialog);
void relayToTooltip(Dialog& dialog, const Message& mouseMessage);
// Hides the dialog-wide tip; the next rest asks for the text again.
void hideTooltip(Dialog& dialog);

struct ShownTooltip {
  std::string text;
  Point screenPoint;
};
std::optional<ShownTooltip> shownTooltip();

}  // namespace corvantix::ui
