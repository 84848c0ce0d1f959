// Enable expressions of a property list, such as
//   "( in (PSHOP_ImageMode, RGBMode, Gray16Mode) ) && (PSHOP_ImageMode != MultichannelMode)".
// Grammar: or := and {"||" and}; and := compare {"&&" compare};
// compare := unary [("==" | "!=") unary]; unary := "!" unary | primary;
// primary := "(" or ")" | "in" "(" or {"," or} ")" | name | integer | "true" | "false".
// Names: PSHOP_ImageMode and the image modes (RGBMode, GrayScaleMode, ...).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvantix::hosts {

// Evaluates the expression for a document in this image mode. False, with a text naming the
// offending place, when it does not parse; `enabled` is then unspecified.
bool evaluateEnableInfo(std::string_view expression, int16_t imageMode, bool& enabled, std::string& error);

}  // namespace corvantix::hosts
