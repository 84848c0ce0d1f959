// The command buttons' handlers. Each reports whether the settings changed (the dialog then
// renders again and may take an undo step).
#pragma once

#include <cstdint>

namespace corvantix::dialog {

// Whether OK or Cancel closed the main dialog, perhaps from inside a nested loop a command runs:
// the command then stops where it is.
bool MainDialogEnded();

bool OnDiceCommand(int32_t id);
bool OnEcceCommand(int32_t id);
bool OnNextGlueCommand(int32_t id);
bool OnResetCommand(int32_t id);
bool OnUndoCommand(int32_t id);
bool OnLoadCommand(int32_t id);
bool OnSaveCommand(int32_t id);

}  // namespace corvantix::dialog
