// The maintenance command that renders and writes again the thumbnails of a folder of settings
// files: those whose name holds "q5q" or "q9q"; a "q9q" file is renamed to ".q5q" after.
#pragma once

namespace corvantix::dialog {

struct DialogSession;

// Asks for a file in the folder; true when the settings changed (never: they are put back).
bool RefreshSettingsFolder(DialogSession& session);

}  // namespace corvantix::dialog
