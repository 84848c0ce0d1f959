/*
 * Copies values between the settings record and the dialog's controls, in both directions. Both
 * public functions walk the same controls in the same order and differ only in the visitor they
 * pass. EditedBy tells which settings members a control edits, and the kind passed along decides
 * which of them are used. ControlState holds the dialog's own copy of each value.
 */
#include "dialog/ValueTransfer.h"

#include <algorithm>
#include <string>

#include "dialog/CustomControls.h"
#include "dialog/DecimalPrefix.h"
#include "dialog/DialogSession.h"

namespace corvantix::dialog {
namespace {

constexpr size_t kMaxFieldText = 256;

// The grouping of the transfer: check boxes, swatches, pads, sliders, then the combos.
constexpr ControlKind kTransferOrder[] = {ControlKind::CheckBox, ControlKind::ColorSwatch, ControlKind::DirectionPad,
                                          ControlKind::Slider, ControlKind::ComboBox};

// Sliders come from their own table and the other kinds from kControlRows, which is scanned once
// per kind to keep the grouping.
template <typename Visit>
void forEachEditingControl(Visit visit) {
  for (const ControlKind kind : kTransferOrder) {
    if (kind == ControlKind::Slider) {
      for (const SliderRow& row : kSliderRows) visit(row.sliderId, kind);
      continue;
    }
    for (const ControlRow& row : kControlRows)
      if (row.spec.kind == kind) visit(row.id, kind);
  }
}

void toControl(int32_t id, ControlKind kind) {
  SettingsRecord& s = settings();
  const EditedSettings edits = EditedBy(id);
  ControlState& state = stateOf(id);
  ui::Dialog& dialog = *session.dialog;
  switch (kind) {
    case ControlKind::Slider:
      SetSliderValue(id, s.*edits.value);
      // The field gets the value that SetSliderValue has just stored.
      SetFieldText(LookupControl(id).fieldId, state.value);
      break;
    case ControlKind::CheckBox:
      state.value = s.*edits.value;
      ui::setChecked(dialog, id, state.value != 0);
      break;
    case ControlKind::ComboBox:
      state.value = s.*edits.value;
      // Settings count combo entries from 1 and the control from 0: value 3 selects entry 2.
      ui::setComboSelection(dialog, id, state.value - 1);
      break;
    case ControlKind::ColorSwatch:
      // Colours and pad vectors live in ControlState, so it is filled before the redraw.
      for (int i = 0; i < 3; ++i) state.color[i] = s.*edits.colour[i];
      RedrawControl(id);
      break;
    case ControlKind::DirectionPad:
      for (int i = 0; i < 3; ++i) state.vector[i] = s.*edits.vector[i];
      RedrawControl(id);
      break;
    default: break;
  }
}

void toSettings(int32_t id, ControlKind kind) {
  SettingsRecord& s = settings();
  const EditedSettings edits = EditedBy(id);
  ControlState& state = stateOf(id);
  ui::Dialog& dialog = *session.dialog;
  switch (kind) {
    case ControlKind::Slider: {
      const int32_t fieldId = LookupControl(id).fieldId;
      const double typed = LeadingDecimal(ui::controlText(dialog, fieldId).substr(0, kMaxFieldText));
      // With limits 0 and 100, a typed 250 becomes 100 and the field is rewritten; 12.7 is in
      // range, so the field keeps it.
      const double clamped = std::clamp(typed, double(state.minValue), double(state.maxValue));
      // NaN never arrives: the parser reads only decimal numbers.
      if (clamped != typed) SetFieldText(fieldId, clamped);
      // The fraction is cut off: 12.7 is stored as 12.
      s.*edits.value = int32_t(clamped);
      break;
    }
    case ControlKind::CheckBox: s.*edits.value = state.value = ui::isChecked(dialog, id) ? 1 : 0; break;
    // No selection, if reported as -1, is stored as 0.
    case ControlKind::ComboBox: s.*edits.value = state.value = ui::comboSelection(dialog, id) + 1; break;
    case ControlKind::ColorSwatch:
      for (int i = 0; i < 3; ++i) s.*edits.colour[i] = state.color[i];
      break;
    case ControlKind::DirectionPad:
      for (int i = 0; i < 3; ++i) s.*edits.vector[i] = state.vector[i];
      break;
    default: break;
  }
}

}  // namespace

void SettingsToControls() { forEachEditingControl(toControl); }

void ControlsToSettings() { forEachEditingControl(toSettings); }

}  // namespace corvantix::dialog
