/*
 * Hands the input to the plug-in file reader as an in-memory file and checks that a refusal's
 * message begins with the path; an accepted file gets no further check.
 */
#include <string>

#include "fuzz/entries/FuzzTargets.h"
#include "fuzz/entries/MemoryFile.h"
#include "hosts/engine/PluginFile.h"

namespace corvantix::hosts {

void fuzzPluginFile(FuzzInput input) {
  constexpr const char* name = "plugin_file";
  const MemoryFile file(input, name);
  const std::string path = file.path();
  PluginFile plugin;
  std::string error;
  if (!readPluginFile(path, plugin, error))
    fuzzCheck(error.rfind(path, 0) == 0, name, "a refusal does not start with the file's path");
}

}  // namespace corvantix::hosts
