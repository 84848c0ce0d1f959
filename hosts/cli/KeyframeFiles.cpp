/*
 * Turns a list of keyframe sources into complete sets of values, one for each frame named.
 * loadKeyframes keeps one running descriptor, which loadOne changes from a preset, an action file
 * or inline assignments, and copies it into each keyframe. A source therefore needs to name just
 * what changes since the one before.
 */
#include "hosts/cli/KeyframeFiles.h"

#include <filesystem>

#include "hosts/cli/CliOptions.h"
#include "hosts/cli/OutOfMemory.h"
#include "hosts/cli/PresetValues.h"
#include "hosts/parameters/ActionFile.h"

namespace corvantix::hosts {

namespace {

std::string extensionOf(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  // tolower is undefined for negative values, which a plain char can hold.
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

std::vector<std::string> assignmentsIn(const std::string& list) {
  std::vector<std::string> assignments;
  size_t start = 0;
  while (start <= list.size()) {
    const size_t end = std::min(list.find(';', start), list.size());
    // Empty pieces are skipped: "a=1;;b=2;" gives "a=1" and "b=2".
    if (end > start) assignments.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return assignments;
}

int loadOne(const std::string& source, const ParameterCatalog& catalog, Descriptor& values) {
  std::string error;
  // The extension is tested before any "=", so a name ending in .json is read as a file even if it
  // contains one. "size=1.5" has the extension ".5" and goes on to the assignments.
  const std::string extension = extensionOf(source);
  if (extension == ".r4u") {
    const Activity reading("reading", source.c_str());
    SettingsRecord settings;
    bool hasThumbnail = false;
    if (!readPreset(source, settings, nullptr, hasThumbnail, error)) return failWith(kExitFailed, error);
    if (!putPresetValues(settings, catalog, values, error)) return failWith(kExitFailed, source + ": " + error);
    return kExitSuccess;
  }
  if (extension == ".json") {
    const Activity reading("reading", source.c_str());
    const ActionReadResult read = readActionFile(source, catalog, values, error);
    if (read == ActionReadResult::read) return kExitSuccess;
    return failWith(read == ActionReadResult::unreadable ? kExitFailed : kExitUsage, error);
  }
  if (source.find('=') == std::string::npos)
    return failWith(kExitUsage, "keyframe " + source +
                                    ": not a settings file (.r4u), an action file (.json) or NAME=VALUE assignments");
  for (const std::string& assignment : assignmentsIn(source))
    if (!applyAssignment(catalog, assignment, values, error)) return failWith(kExitUsage, "keyframe: " + error);
  return kExitSuccess;
}

}  // namespace

int loadKeyframes(const std::vector<KeyframeSpec>& specs, const ParameterCatalog& catalog, const Descriptor& start,
                  const std::vector<std::string>& over, std::vector<Keyframe>& keyframes) {
  Descriptor values = start;
  keyframes.clear();
  for (const KeyframeSpec& spec : specs) {
    if (const int code = loadOne(spec.source, catalog, values); code != kExitSuccess) return code;
    Keyframe keyframe{values, spec.frame};
    std::string error;
    // These go onto the copy, not the running values, so they win in every keyframe without
    // feeding into the next source.
    for (const std::string& assignment : over)
      if (!applyAssignment(catalog, assignment, keyframe.values, error)) return failWith(kExitUsage, error);
    keyframes.push_back(std::move(keyframe));
  }
  return kExitSuccess;
}

}  // namespace corvantix::hosts
