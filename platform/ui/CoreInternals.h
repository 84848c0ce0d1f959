// How the core's parts reach each other; nothing outside platform/ui includes this.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/DialogRecords.h"

namespace corvantix::ui {

std::vector<Dialog*>& liveDialogs();
bool isLive(const Dialog* dialog);

// The paint cycle: erase background, paint, then what the layer draws of the controls itself.
void paintDialog(Dialog& dialog);
// Draws a static or an owner-drawn button on the face, as it draws itself when shown.
void drawFaceControl(Dialog& dialog, Control& control);

void forgetPostedMessages(const Dialog& dialog);
void forgetTimers(const Dialog& dialog);
void forgetTooltips(const Dialog& dialog);

// Tooltip timing on the layer's clock.
int64_t tooltipDeadline();  // -1 for none
void tooltipDeadlineReached();
void tooltipInput(Dialog& dialog, int32_t toolId, MessageKind kind, Point screenPoint);

// Asks the adapter to wake for the next timer or tooltip deadline in real time.
void rescheduleWake();

}  // namespace corvantix::ui
