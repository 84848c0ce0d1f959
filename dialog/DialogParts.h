// The steps of the main dialog's message handling, shared between its files.
#pragma once

#include <cstdint>

#include "dialog/UndoSteps.h"
#include "platform/ui/Message.h"
#include "settings/SettingsHistory.h"

namespace corvantix::dialog {

void InitialiseDialog(ui::Dialog& dialog);
// The one way every handler ends a change: the value field's pending edit is taken, the preview
// renders again (unless nothing changed) and the change becomes its undo step.
void FinishChange(UndoStep step, bool renderAgain = true);

void OnPress(ui::Point point);
void OnRelease(ui::Point point);
void OnMouseMove(ui::Point point, bool ctrl);
void OnCommand(int32_t id, int32_t code);
void OnValueFieldTimer();

}  // namespace corvantix::dialog
