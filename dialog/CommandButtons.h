// The command buttons' handlers. Each reports whether the settings changed (the dialog then
// renders again and may take an undo step).
#pragma once

#include <cstdint>

namespace corvantix::dialog {

struct DialogSession;

// Whether OK or Cancel closed the main dialog, perhaps from inside a nested loop a command runs:
// the command then stops where it is.
bool MainDialogEnded(DialogSession& session);

bool OnDiceCommand(DialogSession& session, int32_t id);
bool OnEcceCommand(DialogSession& session, int32_t id);
bool OnNextGlueCommand(DialogSession& session, int32_t id);
bool OnResetCommand(DialogSession& session, int32_t id);
bool OnUndoCommand(DialogSession& session, int32_t id);
bool OnLoadCommand(DialogSession& session, int32_t id);
bool OnSaveCommand(DialogSession& session, int32_t id);

}  // namespace corvantix::dialog
