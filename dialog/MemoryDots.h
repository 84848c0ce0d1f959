// The palette of 25 memory dots on a ring around their preview square. Each dot holds a whole
// set of settings in its file; kept dots (circles) survive to the next dialog run, temporary
// ones (squares) are reused by the automatic store at dialog start.
#pragma once

#include <cstdint>

#include "dialog/ControlTable.h"
#include "dialog/DialogParts.h"
#include "dialog/DialogSession.h"
#include "platform/ui/Geometry.h"

namespace corvantix::dialog {

constexpr int32_t kDotPressedFlag = 2;  // in the dot's ControlState value

inline bool isDotId(int32_t id) { return id >= kFirstMemoryDotId && id < kFirstMemoryDotId + kMemoryDotCount; }

// The 8 x 8 picture of a dot by its state, keep flag and whether the button is held over it.
int32_t DotImage(DotState state, bool kept, bool pressed);
void DrawDot(DialogSession& session, int32_t id);

// A click released from dot `index`, by the press flags; true when the settings changed.
bool OnDotCommand(DialogSession& session, int32_t index);
void StoreDot(DialogSession& session, int32_t index);
void RecallDot(DialogSession& session, int32_t index);
void ClearDot(DialogSession& session, int32_t index);

// Mouse moves: while a dot is captured, and while nothing is.
void TrackDotPress(DialogSession& session, int32_t id, ui::Point mouse);
void HoverDots(DialogSession& session, ui::Point mouse);

// The dot preview square: the frame, and the thumbnail of the shown dot inside it.
void ShowDotThumbnail(DialogSession& session, int32_t index);
void ClearDotPreview(DialogSession& session);
void DrawDotPreview(DialogSession& session);
// A click released from the preview square; true when the settings changed.
bool OnDotPreviewCommand(DialogSession& session);

// The dialog-start steps, in this order.
void ResetDotDisplay(DialogSession& session);
void MarkKeptDots(DialogSession& session);
void AutoStoreIncoming(DialogSession& session);

}  // namespace corvantix::dialog
