// The main dialog's tooltips: one explanation for every control, from the string table.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"

namespace corvantix::dialog {

struct DialogSession;

// The standard controls watch the pointer themselves; the controls the dialog draws are served
// by one tool over the whole dialog, fed by RelayToTooltip.
void CreateTooltips(DialogSession& session, ui::Dialog& dialog);

// Every mouse message of the dialog, before it is handled.
void RelayToTooltip(DialogSession& session, ui::Dialog& dialog, const ui::Message& mouseMessage);

// The text a tip asks for: id names its control, 0 the control under the pointer at the last
// relay. Empty shows no tip.
std::string TooltipText(DialogSession& session, int32_t id);

}  // namespace corvantix::dialog
