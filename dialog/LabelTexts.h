// The texts the dialog's program-drawn labels and colour prompts show, by label index.
#pragma once

#include <cstdint>
#include <string_view>

namespace corvantix::dialog {

constexpr std::string_view kUndefinedLabelText = "-undef string-";

// The text of a label index; "-undef string-" for an index the table does not hold.
std::string_view LabelText(int32_t labelIndex);

}  // namespace corvantix::dialog
