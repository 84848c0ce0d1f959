// How names from a folder listing reach a catalog page and the file system: the escapes
// keep a name from changing the page's markup, cleaning keeps it inside the images folder.
#pragma once

#include <string>

namespace corvantix {

// Text for a UTF-8 page (names on Linux are UTF-8): quotes, ampersand and angle brackets as
// named entities, 123 ... 126 as "&#NNN;", whole UTF-8 characters as they are; control
// characters (C0, DEL and C1) and bytes of no whole character, which no reference can
// stand for, as U+FFFD.
std::string entityEscaped(const std::string& text);

// Letters and digits as they are, every other byte as "%" and two lowercase hex digits.
std::string urlEscaped(const std::string& text);

// Control bytes become spaces; whole UTF-8 characters stay as they are, C1 controls become "_";
// a byte of no whole character folds into 32 ... 127 as (byte AND 127) + 32, and into "_" where
// that gives a full stop or passes 127. Backslash, slash and colon become "_". The result is
// always UTF-8.
std::string cleanedFileName(const std::string& name);

// A cleaned name that could still not name a file of its own ("", ".", "..") gets this.
constexpr const char* kSubstitutePictureName = "picture";

// cleanedFileName, with kSubstitutePictureName where the result would be "", "." or "..".
std::string pictureFileName(const std::string& name);

// The part after the last "/", cut at its last full stop.
std::string stemOfName(const std::string& name);

}  // namespace corvantix
