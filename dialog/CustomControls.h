// The controls the dialog draws itself and the mouse and keyboard handling that changes them.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/ui/Drawing.h"

namespace corvantix::dialog {

struct DialogSession;

// Draws one control by its kind; nothing for ids without a drawing.
void RedrawControl(DialogSession& session, int32_t id);
void RedrawAllControls(DialogSession& session);

// Sliders.
int32_t SliderThumbLeft(const ui::Rect& rect, int32_t value, int32_t minValue, int32_t maxValue);
int32_t SliderValueAt(const ui::Rect& rect, int32_t shiftedX, int32_t minValue, int32_t maxValue);
void DrawSlider(DialogSession& session, int32_t id);
void SetSliderValue(DialogSession& session, int32_t id, int32_t value);
// Writes the number with "%g"; a text the program sets never arms the commit timer.
void SetFieldText(DialogSession& session, int32_t fieldId, double number);
void DragSlider(DialogSession& session, int32_t id, ui::Point mouse);
void OnValueFieldChanged(DialogSession& session, int32_t fieldId);

// Direction pads.
ui::Point PadMarker(const ui::Rect& rect, const float vector[3]);
void PadVectorAt(const ui::Rect& rect, ui::Point mouse, bool ctrl, float vector[3]);
void DrawPad(DialogSession& session, int32_t id);
void DragPad(DialogSession& session, int32_t id, ui::Point mouse, bool ctrl);

// Labels and the status line.
void DrawLabel(DialogSession& session, int32_t id);
void DrawStatusLine(DialogSession& session);
// A note in the status line in place of the settings name, until it is drawn again.
void DrawStatusText(DialogSession& session, std::string_view text);

// Colour swatches: drawn on the window system's request, or plain by the control painter.
void DrawSwatch(DialogSession& session, int32_t id, const ui::Rect& rect, uint32_t itemState);
bool PickSwatchColor(DialogSession& session, int32_t id);

}  // namespace corvantix::dialog
