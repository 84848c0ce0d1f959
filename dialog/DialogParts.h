// The steps of the main dialog's message handling, shared between its files.
#pragma once

#include <cstdint>

#include "platform/ui/Message.h"

namespace corvantix::dialog {

void InitialiseDialog(ui::Dialog& dialog);
void ApplyAndRender();

void OnPress(ui::Point point);
void OnRelease(ui::Point point);
void OnMouseMove(ui::Point point, bool ctrl);
void OnCommand(int32_t id, int32_t code);
void OnValueFieldTimer();

// Memory dots are drawn by their own part; their state is kept here for the rules that touch it.
enum class DotState : int16_t { empty = 0, filled = 1, current = 2 };
extern DotState dotStates[25];
extern int32_t shownDot;

}  // namespace corvantix::dialog
