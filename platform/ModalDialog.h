#pragma once

#include "platform/ui/Dialog.h"

namespace corvantix {

// Modal dialogs by template name. The window layer (platform/ui) runs dialogs from their
// template and procedure; no named dialog has its procedure yet, so these cannot open, and
// callers treat that as the user not accepting them.
constexpr int kDialogCannotOpen = ui::kDialogCannotOpen;

// Runs the dialog named by its template; returns the code it ended with, or kDialogCannotOpen.
int runModalDialog(const char* templateName);

}  // namespace corvantix
