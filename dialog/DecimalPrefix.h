// The number a user typed into a value field: the longest leading decimal number of the text.
#pragma once

#include <string_view>

namespace corvantix::dialog {

// Leading white space skipped, then an optional sign, digits with an optional fraction and an
// optional exponent. Only that grammar counts: "0x50" reads as 0, "nan" and "abc" as 0,
// "1e999" as infinity. Text without a number gives 0.
double LeadingDecimal(std::string_view text);

}  // namespace corvantix::dialog
