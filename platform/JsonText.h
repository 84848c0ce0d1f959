#pragma once

#include <string>

namespace corvantix {

// The text as a JSON string, quotes included: quotes and backslashes escaped, control
// characters as \u00XX, the rest (UTF-8 included) as it is.
std::string jsonText(const std::string& text);

}  // namespace corvantix
