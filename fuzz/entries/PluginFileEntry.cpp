#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "fuzz/entries/FuzzTargets.h"
#include "hosts/engine/PluginFile.h"

namespace {

constexpr const char* kName = "plugin_file";

// An anonymous in-memory file, so that the reader opens a real path without touching a disk.
struct MemoryFile {
  int descriptor = memfd_create("corvantix-fuzz-plugin", 0);
  ~MemoryFile() {
    if (descriptor >= 0) close(descriptor);
  }
  std::string path() const { return "/proc/self/fd/" + std::to_string(descriptor); }
};

bool writeAll(int descriptor, FuzzInput input) {
  std::size_t done = 0;
  while (done < input.size()) {
    const ssize_t written = write(descriptor, input.data() + done, input.size() - done);
    if (written <= 0) return false;
    done += std::size_t(written);
  }
  return true;
}

}  // namespace

void fuzzPluginFile(FuzzInput input) {
  MemoryFile file;
  fuzzCheck(file.descriptor >= 0 && writeAll(file.descriptor, input), kName, "cannot make the in-memory file");
  const std::string path = file.path();
  PluginFile plugin;
  std::string error;
  if (!readPluginFile(path, plugin, error))
    fuzzCheck(error.rfind(path, 0) == 0, kName, "a refusal does not start with the file's path");
}
