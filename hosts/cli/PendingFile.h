// Files that appear whole or not at all: written as an unnamed file in the target's folder
// (under a temporary name where the file system cannot), then put in the target's place.
#pragma once

#include <functional>
#include <string>

namespace corvantix::hosts {

// A temporary file not committed is removed when its record goes, however the scope is left.
struct PendingFile {
  std::string target;
  std::string temporary;  // empty once committed or discarded, or while the file is unnamed
  int unnamed = -1;       // an O_TMPFILE file, in the target's folder, until it is linked there

  PendingFile() = default;
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
};

// Empty when the target may be written; otherwise why not: its folder cannot be written, or
// it exists and the user could not write to it (left alone, as cp leaves it).
std::string replacementProblem(const std::string& target);

// Makes a temporary file beside the target and lets `write` fill it by path: /proc/self/fd/N
// for an unnamed file, else a name with the target's extension. False and a message when
// either fails or the target may not be replaced; the temporary file is then gone.
bool prepareFile(const std::string& target,
                 const std::function<bool(const std::string& path, std::string& error)>& write, PendingFile& pending,
                 std::string& error);

// Puts the temporary file in the target's place; it gets the target's permissions if the
// target is a regular file, else (nothing there, or a link) those a new file gets.
bool commitFile(PendingFile& pending, std::string& error);

// The whole text as one file.
bool writeTextFile(const std::string& path, const std::string& text, std::string& error);

}  // namespace corvantix::hosts
