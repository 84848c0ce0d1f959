/*
 * Repaints controls by id, choosing the drawing routine from the control's kind; ids of other
 * kinds draw nothing.
 */
#include "dialog/CustomControls.h"
#include "dialog/DialogSession.h"
#include "dialog/MemoryDots.h"

namespace corvantix::dialog {

void RedrawControl(int32_t id) {
  // The control table lists the status line as a Label, so it must be caught before the switch
  // sends it to DrawLabel.
  if (id == kStatusLineId) return DrawStatusLine();
  switch (KindOf(id)) {
    case ControlKind::Slider: return DrawSlider(id);
    case ControlKind::Label: return DrawLabel(id);
    case ControlKind::DirectionPad: return DrawPad(id);
    case ControlKind::ColorSwatch: return DrawSwatch(id, drawingRect(id), 0);
    case ControlKind::MemoryDot: return DrawDot(id);
    case ControlKind::DotPreview: return DrawDotPreview();
    default: return;
  }
}

void RedrawAllControls() {
  for (int32_t id = 0; id < kControlIdCount; ++id) RedrawControl(id);
}

}  // namespace corvantix::dialog
