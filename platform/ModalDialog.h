#pragma once

namespace corvantix {

// Modal dialogs from the plug-in's templates. This platform has no window toolkit yet, so a
// dialog cannot open; callers treat that as the user not accepting it.
constexpr int kDialogCannotOpen = -1;

// Runs the dialog named by its template; returns the code it ended with, or kDialogCannotOpen.
int runModalDialog(const char* templateName);

// A message box with one button. Without a display the message goes to standard error.
void showMessageDialog(const char* title, const char* text);

}  // namespace corvantix
