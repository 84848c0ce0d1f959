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

// Memory dots are drawn by their own part; their state is kept here for the rules that touch it.
enum class DotState : int16_t { empty = 0, filled = 1, current = 2 };
extern DotState dotStates[kMemoryDotCount];
extern int32_t shownDot;    // the dot whose thumbnail the dot preview shows, -1 none
extern int32_t hoveredDot;  // the last dot whose thumbnail hovering loaded, -1 none

// While a folder of settings files is refreshed, OK and Cancel do nothing.
extern bool folderRefreshRunning;

}  // namespace corvantix::dialog
