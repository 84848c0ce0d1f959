// The plug-in's string resources: the main dialog's tooltip texts, 700 + control id.
#pragma once

#include <cstdint>
#include <string_view>

namespace corvantix {

constexpr int32_t kTooltipStringBase = 700;
constexpr size_t kMaxResourceStringLength = 259;  // a 260-character buffer with its terminator

// The string resource of an id; empty for an id without one.
std::string_view resourceString(int32_t id);

}  // namespace corvantix
