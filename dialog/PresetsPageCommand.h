// Button 150: the page of a folder's presets, shown in the user's browser.
#pragma once

#include <cstdint>

namespace corvantix::dialog {

struct DialogSession;

// Asks for a file in the source folder, then for the page; changes no settings.
bool OnPresetsPageCommand(DialogSession& session, int32_t id);

}  // namespace corvantix::dialog
