// Small text and path helpers over zero-terminated texts. Paths split at '/'.
#pragma once

#include <string>

namespace corvantix {

// Whether text begins with prefix, ignoring the case of A to Z only.
bool startsWithFolded(const char* text, const char* prefix);

// The part after the last '/', or the whole path when it has none.
std::string fileNameOfPath(const char* path);

// The part up to and including the last '/', or empty when the path has none.
std::string folderOfPath(const char* path);

// The file name with its extension (from the last '.' after the last '/') replaced.
std::string withExtension(const char* name, const char* extension);

}  // namespace corvantix
