// Runs a shell command (our own fixed command lines with quoted test paths) and returns what it
// printed, standard error included; status is pclose's.
#pragma once

#include <cstdio>
#include <string>

namespace corvantix {

inline std::string runCommand(const std::string& command, int& status) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) {
    status = -1;
    return output;
  }
  char chunk[4096];
  while (std::size_t got = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, got);
  status = pclose(pipe);
  return output;
}

}  // namespace corvantix
