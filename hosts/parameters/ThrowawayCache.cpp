#include "hosts/parameters/ThrowawayCache.h"

#include <ftw.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace corvantix::hosts {

namespace {

constexpr const char* kVariable = "XDG_CACHE_HOME";

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
  ::remove(path);
  return 0;
}

// TMPDIR, unless unset or empty (as the shell's own tools take it), else /tmp.
std::string sharedTemporaryFolder() {
  const char* chosen = std::getenv("TMPDIR");
  return chosen && *chosen ? chosen : "/tmp";
}

// Where temporary files go, in the words the user set it with.
std::string temporaryFolderName() {
  if (const char* chosen = std::getenv("TMPDIR"); chosen && *chosen) return std::string("TMPDIR=") + chosen;
  return "/tmp";
}

}  // namespace

ThrowawayCache::ThrowawayCache() {
  if (const char* current = std::getenv(kVariable)) previous_ = current;
  std::string pattern = (std::filesystem::path(sharedTemporaryFolder()) / "corvantix-cache-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    problem_ = std::strerror(errno);
    return;
  }
  folder_ = std::move(pattern);  // allocates nothing: the folder is never left unowned
  setenv(kVariable, folder_.c_str(), 1);
}

ThrowawayCache::~ThrowawayCache() {
  if (folder_.empty()) return;
  if (previous_)
    setenv(kVariable, previous_->c_str(), 1);
  else
    unsetenv(kVariable);
  nftw(folder_.c_str(), removeEntry, 8, FTW_DEPTH | FTW_PHYS);
}

std::string ThrowawayCache::failure() const {
  return temporaryFolderName() + ": cannot make a temporary folder (" + problem_ + ")";
}

}  // namespace corvantix::hosts
