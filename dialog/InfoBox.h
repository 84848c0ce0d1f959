// The info box: the quick-reference card that explains every part of the main dialog.
#pragma once

#include <cstdint>

namespace corvantix::dialog {

struct DialogSession;

constexpr int32_t kInfoBoxTimer = 997;
constexpr int32_t kInfoBoxWatchMs = 1000;

// Runs "RAZEV_INFO_BOX" modally without owner, so the main dialog stays usable, unless it is
// open already (then ui::kDialogCannotOpen at once). It never outlives the main dialog by more
// than a second. Returns the code it closed with.
int ShowInfoBox(DialogSession& session);

}  // namespace corvantix::dialog
