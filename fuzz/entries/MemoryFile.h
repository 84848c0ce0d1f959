// An anonymous in-memory file holding a fuzz input, so that readers that take a path open a
// real file without touching a disk.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "fuzz/entries/FuzzTargets.h"

namespace corvantix::hosts {

class MemoryFile {
 public:
  MemoryFile(FuzzInput input, const char* target) : descriptor_(memfd_create("corvantix-fuzz", 0)) {
    std::size_t done = 0;
    while (descriptor_ >= 0 && done < input.size()) {
      const ssize_t written = write(descriptor_, input.data() + done, input.size() - done);
      if (written <= 0) break;
      done += std::size_t(written);
    }
    fuzzCheck(descriptor_ >= 0 && done == input.size(), target, "cannot make the in-memory file");
  }
  ~MemoryFile() { close(descriptor_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  std::string path() const { return "/proc/self/fd/" + std::to_string(descriptor_); }

 private:
  int descriptor_;
};

}  // namespace corvantix::hosts
