// A cache folder of its own for filter runs whose settings are not the user's last ones.
#pragma once

#include <optional>
#include <string>

namespace corvantix::hosts {

// The plug-in finds its cache folder through XDG_CACHE_HOME; this points it at a throwaway
// one for as long as the object lives.
class ThrowawayCache {
 public:
  ThrowawayCache();
  // Also on the way out of an exception, so it must not allocate.
  ~ThrowawayCache();
  ThrowawayCache(const ThrowawayCache&) = delete;
  ThrowawayCache& operator=(const ThrowawayCache&) = delete;

  bool ready() const { return !folder_.empty(); }
  // Why there is none: "/tmp: cannot make a temporary folder (...)".
  std::string failure() const;

 private:
  std::optional<std::string> previous_;
  std::string folder_;
  std::string problem_;
};

}  // namespace corvantix::hosts
