// Which changes the dialog records as an undo step, and whether the step also goes to a file.
#pragma once

#include <cstdint>

namespace corvantix::dialog {

enum class UndoStep { none, withoutSaving, withSaving };

UndoStep UndoStepFor(int32_t id);
void TakeUndoStep(UndoStep step);

}  // namespace corvantix::dialog
