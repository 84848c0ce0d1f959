/*
 * Redraws a control by its id, choosing the drawing function by its kind; ids of other kinds are
 * passed over, which lets RedrawAllControls simply run through the whole id range.
 */
#include "dialog/CustomControls.h"
#include "dialog/DialogSession.h"
#include "dialog/MemoryDots.h"

namespace corvantix::dialog {

void RedrawControl(DialogSession& session, int32_t id) {
  // Tested before the switch because the table lists the status line as a Label.
  if (id == kStatusLineId) return DrawStatusLine(session);
  switch (KindOf(id)) {
    case ControlKind::Slider: return DrawSlider(session, id);
    case ControlKind::Label: return DrawLabel(session, id);
    case ControlKind::DirectionPad: return DrawPad(session, id);
    case ControlKind::ColorSwatch: return DrawSwatch(session, id, drawingRect(session, id), 0);
    case ControlKind::MemoryDot: return DrawDot(session, id);
    case ControlKind::DotPreview: return DrawDotPreview(session);
    default: return;
  }
}

void RedrawAllControls(DialogSession& session) {
  for (int32_t id = 0; id < kControlIdCount; ++id) RedrawControl(session, id);
}

}  // namespace corvantix::dialog
