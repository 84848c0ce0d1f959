// The steps of the main dialog's message handling, shared between its files.
#pragma once

#include <cstdint>

#include "dialog/UndoSteps.h"
#include "platform/ui/Message.h"
#include "settings/SettingsHistory.h"

namespace corvantix::dialog {

struct DialogSession;

void InitialiseDialog(DialogSession& session, ui::Dialog& dialog);
// The one way every handler ends a change: the value field's pending edit is taken, the preview
// renders again (unless nothing changed) and the change becomes its undo step.
void FinishChange(DialogSession& session, UndoStep step, bool renderAgain = true);

void OnPress(DialogSession& session, ui::Point point);
void OnRelease(DialogSession& session, ui::Point point);
void OnMouseMove(DialogSession& session, ui::Point point, bool ctrl);
void OnCommand(DialogSession& session, int32_t id, int32_t code);
void OnValueFieldTimer(DialogSession& session);

}  // namespace corvantix::dialog
