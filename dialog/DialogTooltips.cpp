#include "dialog/DialogTooltips.h"

#include <array>

#include "dialog/DialogSession.h"
#include "platform/ui/Tooltips.h"
#include "resources/StringTable.h"

namespace corvantix::dialog {
namespace {

struct TooltipRegistry {
  std::array<bool, kControlIdCount> present{};  // which ids the dialog has a window for
  int32_t underPointer = -1;                    // at the last relay
};

TooltipRegistry registry;

int32_t controlAt(const ui::Dialog& dialog, ui::Point point) {
  for (int32_t id = 1; id < kControlIdCount; ++id)
    if (registry.present[size_t(id)] && ui::contains(ui::controlWindowRect(dialog, id), point)) return id;
  return -1;
}

}  // namespace

void CreateTooltips(ui::Dialog& dialog) {
  registry = {};
  bool dialogWide = false;
  for (int32_t id = 1; id < kControlIdCount; ++id) {
    registry.present[size_t(id)] = ui::hasControl(dialog, id);
    if (!registry.present[size_t(id)]) continue;
    // A control with a window of its own (buttons, boxes, swatches, lists, value fields) keeps
    // the pointer's messages from the dialog, so it watches them itself.
    if (ui::controlVisible(dialog, id)) {
      ui::addControlTooltip(dialog, id);
    } else if (!dialogWide) {
      ui::addDialogTooltip(dialog);
      dialogWide = true;
    }
  }
}

void RelayToTooltip(ui::Dialog& dialog, const ui::Message& mouseMessage) {
  const bool inside = ui::isClientMouseMessage(mouseMessage.kind);
  const int32_t id = inside ? controlAt(dialog, mouseMessage.point) : -1;
  // A tip names the control it was asked for: another control, or none, asks afresh.
  if (id != registry.underPointer) ui::hideTooltip(dialog);
  registry.underPointer = id;
  ui::relayToTooltip(dialog, mouseMessage);
}

std::string TooltipText(int32_t id) {
  const int32_t control = id != 0 ? id : registry.underPointer;
  if (control < 1 || control > kControlIdCount) return {};
  const std::string_view text = resourceString(kTooltipStringBase + control);
  return std::string(text.substr(0, kMaxResourceStringLength));
}

}  // namespace corvantix::dialog
