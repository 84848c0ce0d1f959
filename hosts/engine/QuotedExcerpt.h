// Text taken from a file, as a message can show it: short, and never a terminal control.
#pragma once

#include <string>

namespace corvantix::hosts {

// At most this many bytes of the text itself are shown.
inline constexpr size_t kExcerptBytes = 40;

// The text with control characters written as \xNN and everything past `bytes` given as
// "...", never cutting a UTF-8 character in half.
std::string excerpt(const std::string& text, size_t bytes = kExcerptBytes);

}  // namespace corvantix::hosts
