/*
 * Decides whether a command makes an undo step and stores one only when the settings have changed.
 * UndoStepFor picks the step from the control's id and kind, and TakeUndoStep compares the
 * settings with the newest slot before it pushes them. The comparison covers just the preset
 * subset, so a change outside it makes no step.
 */
#include "dialog/UndoSteps.h"

#include <cstring>

#include "dialog/DialogParts.h"
#include "dialog/DialogSession.h"
#include "dialog/MemoryDots.h"
#include "settings/SettingsDefaults.h"

namespace corvantix::dialog {
namespace {

constexpr ControlKind kUndoableKinds[] = {ControlKind::Slider,      ControlKind::CheckBox,     ControlKind::IconButton,
                                          ControlKind::ColorSwatch, ControlKind::DirectionPad, ControlKind::ComboBox};

// The preset subset, with the bytes after the name's end cleared: a shorter name leaves older
// bytes behind it that say nothing.
SettingsRecord undoStateOf(const SettingsRecord& settings) {
  // Starting from zeros makes the members that takeSnapshot does not fill equal on both sides of
  // the memcmp.
  SettingsRecord state{};
  takeSnapshot(settings, state);
  const size_t length = strnlen(state.settingsName, sizeof state.settingsName);
  std::memset(state.settingsName + length, 0, sizeof state.settingsName - length);
  return state;
}

}  // namespace

UndoStep UndoStepFor(DialogSession& session, int32_t id) {
  // These ids are tested first, so they make no step even if their kind is undoable.
  for (const ControlId none : kWithoutUndo)
    if (id == none) return UndoStep::none;
  const ControlKind kind = KindOf(id);
  if (id == kLoadId) return UndoStep::withSaving;
  if (isDotId(id)) {
    const int32_t dot = id - kFirstMemoryDotId;
    return session.dots.states[dot] != DotState::empty && !runState(session).ctrlClick ? UndoStep::withSaving
                                                                                       : UndoStep::none;
  }
  if (id == kDotPreviewId) return session.dots.shown >= 0 ? UndoStep::withSaving : UndoStep::none;
  for (const ControlKind undoable : kUndoableKinds)
    if (kind == undoable) return UndoStep::withoutSaving;
  return UndoStep::none;
}

bool DiffersFromNewestUndo(const UndoRing& ring, const SettingsRecord& settings) {
  // The low bit picks slot 0 or 1: undoIndex 5 means slot 1. A slot that is not valid counts as
  // different, so the first step is stored.
  const UndoSlot& newest = ring.slots[ring.undoIndex & 1];
  if (!newest.valid) return true;
  const SettingsRecord now = undoStateOf(settings), then = undoStateOf(newest.snapshot);
  return std::memcmp(&now, &then, sizeof now) != 0;
}

void TakeUndoStep(DialogSession& session, UndoStep step) {
  UndoRing& ring = *session.run.undo;
  if (step != UndoStep::none && DiffersFromNewestUndo(ring, settings(session)))
    pushUndo(ring, settings(session), step == UndoStep::withSaving);
}

}  // namespace corvantix::dialog
