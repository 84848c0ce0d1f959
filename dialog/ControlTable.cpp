/*
 * Builds one table indexed by control id at compile time from the slider rows, the other control
 * rows and the ring of memory dots, and answers lookups from it. Ids outside the table and ids
 * that no row mentions both yield default values, so callers need no range check of their own.
 */
#include "dialog/ControlTable.h"

#include "settings/ParameterTable.h"

namespace corvantix::dialog {
namespace {

struct IdEntry {
  ControlSpec spec;
  // Tells a placed control without a kind, such as the preview area, from an id no row mentions;
  // LayoutRect depends on it.
  bool placed = false;
  ClientRect rect;
  EditedSettings edits;
};

using IdTable = std::array<IdEntry, kControlIdCount>;

constexpr void place(IdTable& table, int16_t id, const ControlSpec& spec, ClientRect rect, EditedSettings edits = {}) {
  // A second row for the same id replaces the first one entirely. An id outside the table stops
  // the build, since this runs in a constant expression.
  table[id] = {spec, true, rect, edits};
}

// A slider offers the values its setting's row in the parameter table gives; a slider whose
// setting has no row does not compile.
constexpr ControlSpec sliderSpec(const SliderRow& row) {
  for (const SettingsParameter& parameter : kSettingsParameters)
    if (parameter.field == SettingsField{row.setting})
      return {.fieldId = row.fieldId,
              .mainId = row.sliderId,
              .kind = ControlKind::Slider,
              .imageId = row.trackId,
              .minValue = int32_t(parameter.range.low),
              .maxValue = int32_t(parameter.range.high)};
  throw "a slider's setting without a parameter";
}

constexpr IdTable buildIdTable() {
  IdTable table{};
  for (const SliderRow& row : kSliderRows) {
    const ControlSpec slider = sliderSpec(row);
    place(table, row.sliderId, slider, row.sliderRect, {.value = row.setting});
    // The field shares its slider's entry but gets no edits, so only the slider is tied to the
    // setting.
    place(table, row.fieldId, slider, row.fieldRect);
    if (row.labelId >= 0)
      place(table, row.labelId, {.kind = ControlKind::Label, .labelIndex = row.labelIndex}, row.labelRect);
  }
  for (const ControlRow& row : kControlRows) place(table, row.id, row.spec, row.rect, row.edits);
  for (size_t i = 0; i < kMemoryDotRing.size(); ++i) {
    const int16_t id = static_cast<int16_t>(kFirstMemoryDotId + i);
    const auto [x, y] = kMemoryDotRing[i];
    place(table, id, {.mainId = id, .kind = ControlKind::MemoryDot}, {x, y, x + kMemoryDotSize, y + kMemoryDotSize});
  }
  return table;
}

constexpr IdTable kIdTable = buildIdTable();

const IdEntry* entryOf(int32_t id) { return id >= 0 && id < kControlIdCount ? &kIdTable[id] : nullptr; }

}  // namespace

ControlSpec LookupControl(int32_t id) {
  const IdEntry* entry = entryOf(id);
  return entry ? entry->spec : ControlSpec{};
}

ControlKind KindOf(int32_t id) {
  const ControlSpec spec = LookupControl(id);
  // Slider and value field hold the same entry, so the id decides: equal to mainId it is the
  // slider, equal to fieldId the field.
  if (spec.kind != ControlKind::Slider) return spec.kind;
  if (id == spec.mainId) return ControlKind::Slider;
  if (id == spec.fieldId) return ControlKind::ValueField;
  return ControlKind::none;
}

std::optional<ClientRect> LayoutRect(int32_t id) {
  if (id == 0) return kDialogClientRect;
  const IdEntry* entry = entryOf(id);
  if (!entry || !entry->placed) return std::nullopt;
  return entry->rect;
}

EditedSettings EditedBy(int32_t id) {
  const IdEntry* entry = entryOf(id);
  return entry ? entry->edits : EditedSettings{};
}

}  // namespace corvantix::dialog
