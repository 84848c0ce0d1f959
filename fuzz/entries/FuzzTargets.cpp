/*
 * Maps target names to entry functions through one constant table, and ends the process when a
 * check fails. The four image names share one function, so a stored input replays the same way
 * under each of them.
 */
#include "fuzz/entries/FuzzTargets.h"

#include <cstdio>
#include <cstdlib>

namespace corvantix::hosts {

namespace {

constexpr FuzzTarget kTargets[] = {
    {"settings_file", fuzzSettingsFile},
    {"thumbnail_section", fuzzThumbnailSection},
    {"jpeg", fuzzJpeg},
    {"property_list", fuzzPropertyList},
    {"terminology", fuzzTerminology},
    {"plugin_file", fuzzPluginFile},
    {"descriptor", fuzzDescriptor},
    {"render", fuzzRender},
    {"image_png", fuzzImageFile},
    {"image_tiff", fuzzImageFile},
    {"image_exr", fuzzImageFile},
    {"image_jpeg", fuzzImageFile},
    {"action_file", fuzzActionFile},
};

}  // namespace

std::span<const FuzzTarget> fuzzTargets() { return kTargets; }

// Matches the whole name exactly. The pointer leads into the static table, so callers don't free
// it; an unknown name gives null.
const FuzzTarget* findFuzzTarget(std::string_view name) {
  for (const FuzzTarget& target : kTargets)
    if (target.name == name) return &target;
  return nullptr;
}

void fuzzFailure(const char* target, const char* what) {
  std::fprintf(stderr, "fuzz target %s: %s\n", target, what);
  std::abort();
}

}  // namespace corvantix::hosts
