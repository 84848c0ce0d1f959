#include "dialog/UndoSteps.h"

#include "dialog/DialogParts.h"
#include "dialog/DialogSession.h"

namespace corvantix::dialog {
namespace {

constexpr int32_t kLoadId = 35;
constexpr int32_t kDotPreviewId = 119;
// OK, Cancel, Save, Undo, the zoom buttons, the presets page and the logo change nothing to undo.
constexpr int32_t kWithoutUndo[] = {2, 3, 26, 29, 32, 33, 34, 150, 25};

constexpr ControlKind kUndoableKinds[] = {ControlKind::Slider,      ControlKind::CheckBox,     ControlKind::IconButton,
                                          ControlKind::ColorSwatch, ControlKind::DirectionPad, ControlKind::ComboBox};

}  // namespace

UndoStep UndoStepFor(int32_t id) {
  for (const int32_t none : kWithoutUndo)
    if (id == none) return UndoStep::none;
  const ControlKind kind = KindOf(id);
  if (id == kLoadId) return UndoStep::withSaving;
  if (kind == ControlKind::MemoryDot) {
    const int32_t dot = id - kFirstMemoryDotId;
    return dotStates[dot] != DotState::empty && !runState().ctrlClick ? UndoStep::withSaving : UndoStep::none;
  }
  if (id == kDotPreviewId) return shownDot >= 0 ? UndoStep::withSaving : UndoStep::none;
  for (const ControlKind undoable : kUndoableKinds)
    if (kind == undoable) return UndoStep::withoutSaving;
  return UndoStep::none;
}

void TakeUndoStep(UndoStep step) {
  if (step != UndoStep::none) pushUndo(*session.run.undo, settings(), step == UndoStep::withSaving);
}

}  // namespace corvantix::dialog
