/*
 * Moves values between the settings record and the dialog's controls, in either direction, with
 * one walk over the control tables. The walk hands each id and kind to a visitor, which asks
 * EditedBy for the settings members behind the control and passes the value through the control's
 * state. Towards the controls, the state is filled and the control then updated. On the way back,
 * numbers, checks and combo choices are read from the dialog, but colours and directions from the
 * state.
 */
#include "dialog/ValueTransfer.h"

#include <algorithm>
#include <string>

#include "dialog/CustomControls.h"
#include "dialog/DecimalPrefix.h"
#include "dialog/DialogSession.h"

namespace corvantix::dialog {
namespace {

// Longer field text is cut to this length before it is parsed, not rejected.
constexpr size_t kMaxFieldText = 256;

// The grouping of the transfer: check boxes, swatches, pads, sliders, then the combos.
constexpr ControlKind kTransferOrder[] = {ControlKind::CheckBox, ControlKind::ColorSwatch, ControlKind::DirectionPad,
                                          ControlKind::Slider, ControlKind::ComboBox};

// Sliders have a table of their own; the other kinds share kControlRows, which is scanned once per
// kind. A control of a kind missing from kTransferOrder is not transferred in either direction.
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

void toControl(DialogSession& session, int32_t id, ControlKind kind) {
  SettingsRecord& s = settings(session);
  const EditedSettings edits = EditedBy(id);
  ControlState& state = stateOf(session, id);
  ui::Dialog& dialog = *session.dialog;
  switch (kind) {
    case ControlKind::Slider:
      SetSliderValue(session, id, s.*edits.value);
      // The text comes from the state after SetSliderValue has run, not from the record, so the
      // two calls must keep this order.
      SetFieldText(session, LookupControl(id).fieldId, state.value);
      break;
    case ControlKind::CheckBox:
      state.value = s.*edits.value;
      ui::setChecked(dialog, id, state.value != 0);
      break;
    case ControlKind::ComboBox:
      state.value = s.*edits.value;
      // The record counts choices from 1, the combo from 0: a stored 3 selects entry 2.
      ui::setComboSelection(dialog, id, state.value - 1);
      break;
    case ControlKind::ColorSwatch:
      for (int i = 0; i < 3; ++i) state.color[i] = s.*edits.colour[i];
      RedrawControl(session, id);
      break;
    case ControlKind::DirectionPad:
      for (int i = 0; i < 3; ++i) state.vector[i] = s.*edits.vector[i];
      RedrawControl(session, id);
      break;
    default: break;
  }
}

void toSettings(DialogSession& session, int32_t id, ControlKind kind) {
  SettingsRecord& s = settings(session);
  const EditedSettings edits = EditedBy(id);
  ControlState& state = stateOf(session, id);
  ui::Dialog& dialog = *session.dialog;
  switch (kind) {
    case ControlKind::Slider: {
      const int32_t fieldId = LookupControl(id).fieldId;
      const double typed = LeadingDecimal(ui::controlText(dialog, fieldId).substr(0, kMaxFieldText));
      // Clamped as a double, before the conversion below, so that a huge typed number cannot
      // overflow int32_t. With a range of 0 to 100, "250" becomes 100 and the field is rewritten;
      // "12.7" leaves the field alone and stores 12.
      const double clamped = std::clamp(typed, double(state.minValue), double(state.maxValue));
      // NaN never arrives: the parser reads only decimal numbers.
      if (clamped != typed) SetFieldText(session, fieldId, clamped);
      s.*edits.value = int32_t(clamped);
      break;
    }
    case ControlKind::CheckBox: s.*edits.value = state.value = ui::isChecked(dialog, id) ? 1 : 0; break;
    case ControlKind::ComboBox: s.*edits.value = state.value = ui::comboSelection(dialog, id) + 1; break;
    case ControlKind::ColorSwatch:
      // These controls have no text or check to read back; their state is the source.
      for (int i = 0; i < 3; ++i) s.*edits.colour[i] = state.color[i];
      break;
    case ControlKind::DirectionPad:
      for (int i = 0; i < 3; ++i) s.*edits.vector[i] = state.vector[i];
      break;
    default: break;
  }
}

}  // namespace

void SettingsToControls(DialogSession& session) {
  forEachEditingControl([&](int32_t id, ControlKind kind) { toControl(session, id, kind); });
}

void ControlsToSettings(DialogSession& session) {
  forEachEditingControl([&](int32_t id, ControlKind kind) { toSettings(session, id, kind); });
}

}  // namespace corvantix::dialog
