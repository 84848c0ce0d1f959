/*
 * Compares, splits and rebuilds zero-terminated texts by scanning characters, returning new
 * strings and leaving the arguments unchanged.
 */
#include "settings/TextHelpers.h"

#include <cstring>

namespace corvantix {

namespace {

char foldCase(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

bool startsWithFolded(const char* text, const char* prefix) {
  // A text shorter than the prefix fails at its terminator, so nothing past it is read; an empty
  // prefix matches.
  for (; *prefix; ++text, ++prefix)
    if (foldCase(*text) != foldCase(*prefix)) return false;
  return true;
}

std::string fileNameOfPath(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

std::string folderOfPath(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? std::string(path, std::size_t(slash - path + 1)) : std::string();
}

std::string withExtension(const char* name, const char* extension) {
  std::string result = name;
  std::size_t slash = result.rfind('/');
  std::size_t dot = result.rfind('.');
  // In "a.b/c" the dot belongs to the folder, so nothing is erased.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) result.erase(dot);
  return result + extension;
}

}  // namespace corvantix
