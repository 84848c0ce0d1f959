#include "hosts/parameters/DefaultsProbe.h"

#include <ftw.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

namespace corvantix::hosts {

namespace {

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
  ::remove(path);
  return 0;
}

// TMPDIR, unless unset or empty (as the shell's own tools take it), else /tmp.
std::string sharedTemporaryFolder() {
  const char* chosen = std::getenv("TMPDIR");
  return chosen && *chosen ? chosen : "/tmp";
}

// The plug-in finds its cache folder through XDG_CACHE_HOME; this points it at a throwaway
// one for as long as the object lives.
class ThrowawayCache {
 public:
  ThrowawayCache() {
    if (const char* current = std::getenv(kVariable)) previous_ = current;
    std::string pattern = (std::filesystem::path(sharedTemporaryFolder()) / "corvantix-defaults-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      problem_ = std::strerror(errno);
      return;
    }
    folder_ = std::move(pattern);  // allocates nothing: the folder is never left unowned
    setenv(kVariable, folder_.c_str(), 1);
  }
  // Also on the way out of an exception, so it must not allocate.
  ~ThrowawayCache() {
    if (folder_.empty()) return;
    if (previous_)
      setenv(kVariable, previous_->c_str(), 1);
    else
      unsetenv(kVariable);
    nftw(folder_.c_str(), removeEntry, 8, FTW_DEPTH | FTW_PHYS);
  }
  ThrowawayCache(const ThrowawayCache&) = delete;
  ThrowawayCache& operator=(const ThrowawayCache&) = delete;

  bool ready() const { return !folder_.empty(); }
  const std::string& problem() const { return problem_; }

 private:
  static constexpr const char* kVariable = "XDG_CACHE_HOME";
  std::optional<std::string> previous_;
  std::string folder_;
  std::string problem_;
};

// Where temporary files go, in the words the user set it with.
std::string temporaryFolderName() {
  if (const char* chosen = std::getenv("TMPDIR"); chosen && *chosen) return std::string("TMPDIR=") + chosen;
  return "/tmp";
}

}  // namespace

bool recordDefaults(Engine& engine, Descriptor& defaults, std::string& error) {
  ThrowawayCache cache;
  if (!cache.ready()) {
    error = temporaryFolderName() + ": cannot make a temporary folder (" + cache.problem() + ")";
    return false;
  }
  engine.document = makeDocument(1, 1, kPiModeRgb);
  engine.controls.playInfo = kPiPlayDontDisplay;
  setEngineDescriptor(engine, {});
  const PiResult result = engineRun(engine, false);
  if (result != kPiNoError) {
    error = engine.plugin.path + ": the filter " +
            (engine.refusal.empty() ? "failed with code " + std::to_string(result) : "was refused: " + engine.refusal) +
            " while recording its defaults";
    return false;
  }
  defaults = engineDescriptor(engine).value_or(Descriptor{});
  clearEngineDescriptor(engine);
  return true;
}

}  // namespace corvantix::hosts
