/*
 * Learns the filter's default settings by running it on a one-pixel picture with an empty
 * descriptor and taking the descriptor found in the engine afterwards. During the run
 * XDG_CACHE_HOME names a new, empty folder, so that settings kept in the user's cache do not pass
 * for defaults.
 */
#include "hosts/cli/DefaultsProbe.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace corvantix::hosts {

namespace {

// The plug-in finds its cache folder through XDG_CACHE_HOME; this points it at a throwaway
// one for as long as the object lives.
class ThrowawayCache {
 public:
  ThrowawayCache() {
    if (const char* current = std::getenv(kVariable)) previous_ = current;
    std::string pattern = (std::filesystem::temp_directory_path() / "corvantix-defaults-XXXXXX").string();
    // On failure folder_ stays empty, which ready() reports and which tells the destructor that
    // there is nothing to undo.
    if (!mkdtemp(pattern.data())) return;
    folder_ = pattern;
    setenv(kVariable, folder_.c_str(), 1);
  }
  ~ThrowawayCache() {
    if (folder_.empty()) return;
    // The optional keeps a variable that was unset apart from one that was set to nothing.
    if (previous_)
      setenv(kVariable, previous_->c_str(), 1);
    else
      unsetenv(kVariable);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  ThrowawayCache(const ThrowawayCache&) = delete;
  ThrowawayCache& operator=(const ThrowawayCache&) = delete;

  bool ready() const { return !folder_.empty(); }

 private:
  static constexpr const char* kVariable = "XDG_CACHE_HOME";
  std::optional<std::string> previous_;
  std::string folder_;
};

}  // namespace

bool recordDefaults(Engine& engine, Descriptor& defaults, std::string& error) {
  ThrowawayCache cache;
  if (!cache.ready()) {
    error = "cannot make a temporary folder in " + std::filesystem::temp_directory_path().string();
    return false;
  }
  // The engine's document and playInfo are not put back here, so a later run must set its own.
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
