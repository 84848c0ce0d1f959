#include "dialog/DialogTooltips.h"

#include <array>

#include "dialog/DialogSession.h"
#include "platform/ui/Tooltips.h"
#include "resources/StringTable.h"

namespace corvantix::dialog {
namespace {

int32_t controlAt(DialogSession& session, const ui::Dialog& dialog, ui::Point point) {
  for (int32_t id = 1; id < kControlIdCount; ++id)
    if (session.tooltips.present[size_t(id)] && ui::contains(ui::controlWindowRect(dialog, id), point)) return id;
  return -1;
}

}  // namespace

void CreateTooltips(DialogSession& session, ui::Dialog& dialog) {
  session.tooltips = {};
  bool dialogWide = false;
  for (int32_t id = 1; id < kControlIdCount; ++id) {
    session.tooltips.present[size_t(id)] = ui::hasControl(dialog, id);
    if (!session.tooltips.present[size_t(id)]) continue;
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

void RelayToTooltip(DialogSession& session, ui::Dialog& dialog, const ui::Message& mouseMessage) {
  const bool inside = ui::isClientMouseMessage(mouseMessage.kind);
  const int32_t id = inside ? controlAt(session, dialog, mouseMessage.point) : -1;
  // A tip names the control it was asked for: another control, or none, asks afresh.
  if (id != session.tooltips.underPointer) ui::hideTooltip(dialog);
  session.tooltips.underPointer = id;
  ui::relayToTooltip(dialog, mouseMessage);
}

std::string TooltipText(DialogSession& session, int32_t id) {
  const int32_t control = id != 0 ? id : session.tooltips.underPointer;
  if (control < 1 || control > kControlIdCount) return {};
  const std::string_view text = resourceString(kTooltipStringBase + control);
  return std::string(text.substr(0, kMaxResourceStringLength));
}

}  // namespace corvantix::dialog
