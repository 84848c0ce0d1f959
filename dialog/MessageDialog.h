// Plain message dialogs: a template of texts, a picture and buttons, closed by any button.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvantix::dialog {

// Runs the named template modally without owner, placed by placeDialog; returns the id of the
// button that closed it. Where no window can open, the caption and the texts go to standard
// error as one line and the result is ui::kDialogCannotOpen.
int showMessageDialog(std::string_view templateName);

constexpr int32_t kMessageTextId = 1000;

// The same for a text the program composes (a file's name and what went wrong), with one OK
// button.
int showTextMessage(const char* caption, const std::string& text);

}  // namespace corvantix::dialog
