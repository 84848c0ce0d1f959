// Files that appear whole or not at all: written under a temporary name in the target's
// folder, then renamed over the target.
#pragma once

#include <functional>
#include <string>

namespace corvantix::hosts {

// A temporary file not committed is removed when its record goes, however the scope is left.
struct PendingFile {
  std::string target;
  std::string temporary;  // empty once committed or discarded

  PendingFile() = default;
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
};

// Empty when the target may be replaced; otherwise why not: an existing target the user could
// not write to is left alone, as cp leaves it.
std::string replacementProblem(const std::string& target);

// Makes a temporary file beside the target (same extension, so writers that go by the
// extension pick the right format) and lets `write` fill it by path. False and a message when
// either fails or the target may not be replaced; the temporary file is then gone.
bool prepareFile(const std::string& target,
                 const std::function<bool(const std::string& path, std::string& error)>& write, PendingFile& pending,
                 std::string& error);

// Renames the temporary file over the target; it gets the target's permissions if the target
// exists, else those a new file gets.
bool commitFile(PendingFile& pending, std::string& error);

// The whole text as one file.
bool writeTextFile(const std::string& path, const std::string& text, std::string& error);

}  // namespace corvantix::hosts
