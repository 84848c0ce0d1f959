// What the toolkit adapter reports to the core: input, window-system requests and wake-ups.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/DialogRecords.h"

namespace corvantix::ui {

// Sends a message to the procedure now, as the window system sends it; applies the defaults of
// unhandled messages. Returns whether the procedure handled it.
bool sendMessage(Dialog& dialog, Message& message);

// Input; client points may lie outside the client area while the mouse is captured.
void mouseInput(Dialog& dialog, MessageKind kind, Point client, bool ctrl);
void ctrlChanged(bool held);
void enterPressed(Dialog& dialog);
void escapePressed(Dialog& dialog);
void closeRequested(Dialog& dialog);
// Another program destroyed the window: a close request, and the run ends cancelled even when
// the procedure would keep it open.
void windowDestroyed(Dialog& dialog);

// A control's own notifications, each a command to the procedure.
void buttonClicked(Dialog& dialog, int32_t id);
void checkClicked(Dialog& dialog, int32_t id, bool checked);  // the box has toggled itself
void editTyped(Dialog& dialog, int32_t id, const std::string& text);
void comboPicked(Dialog& dialog, int32_t id, int32_t index);
// An owner-drawn button changed its pressed or focused state, or needs drawing.
void drawOwnerItem(Dialog& dialog, int32_t id, uint32_t itemState);
// Per-control tooltips follow the pointer over the control's widget.
void pointerOverControl(Dialog& dialog, int32_t id, MessageKind kind, Point screenPoint);
void pointerLeftControl(Dialog& dialog, int32_t id);

// A file dialog's extra area has its window: init, then the paint cycle once it shows.
void childAreaCreated(Dialog& childArea);
void fileSelectionChanged(Dialog& childArea, const std::string& path);

void processPostedMessages();
void processDueTimers();

// The window has shown (or was uncovered) and wants its face painted from the start.
void invalidate(Dialog& dialog);

}  // namespace corvantix::ui
