/*
 * Picks a Qt platform by testing each candidate twice: its display must answer, and its plug-in
 * file must lie in one of the plug-in folders. Entries of QT_QPA_PLATFORM decide alone when it is
 * set; otherwise xcb is tried before wayland. A successful X probe leaves its connection open for
 * the caller to release, while a missing plug-in releases it at once.
 */
#include "platform/ui/qt/DisplayProbe.h"

#include <QLibraryInfo>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/display/DisplayReach.h"

namespace corvantix::ui::qt {

namespace {

// How a platform's display is probed; none needs no display server and counts as reached.
enum class Reach { none, x11, wayland };

// Qt's platform names, how each is reached, and the file of its plug-in.
struct PlatformEntry {
  std::string_view name;
  Reach reach;
  const char* pluginFile;
};

constexpr PlatformEntry kPlatforms[] = {
    {"xcb", Reach::x11, "libqxcb.so"},
    {"wayland", Reach::wayland, "libqwayland-generic.so"},
    {"wayland-egl", Reach::wayland, "libqwayland-egl.so"},
    {"offscreen", Reach::none, "libqoffscreen.so"},
    {"minimal", Reach::none, "libqminimal.so"},
};

// A variable set to nothing counts as unset.
const char* environment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// The direct path is the folder of the plug-ins itself, while the others are parents: "/a:/b" in
// QT_PLUGIN_PATH gives /a/platforms and /b/platforms.
std::vector<std::filesystem::path> pluginFolders() {
  std::vector<std::filesystem::path> folders;
  if (const char* direct = environment("QT_QPA_PLATFORM_PLUGIN_PATH")) folders.emplace_back(direct);
  if (const char* paths = environment("QT_PLUGIN_PATH")) {
    std::string_view rest = paths;
    while (!rest.empty()) {
      const size_t colon = rest.find(':');
      folders.emplace_back(std::filesystem::path(std::string(rest.substr(0, colon))) / "platforms");
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
  }
  folders.emplace_back(std::filesystem::path(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString()) /
                       "platforms");
  return folders;
}

// A name outside kPlatforms is refused without a probe.
bool usable(std::string_view name) {
  const PlatformEntry* entry = nullptr;
  for (const PlatformEntry& candidate : kPlatforms)
    if (candidate.name == name) entry = &candidate;
  if (!entry) return false;
  const bool reached = entry->reach == Reach::none  ? true
                       : entry->reach == Reach::x11 ? display::xServerAnswers()
                                                    : display::waylandAnswers();
  if (!reached) return false;
  std::error_code error;
  // With the error code, a folder that cannot be read counts as lacking the file instead of
  // throwing.
  for (const auto& folder : pluginFolders())
    if (std::filesystem::exists(folder / entry->pluginFile, error)) return true;
  releaseProbeConnection();
  return false;
}

}  // namespace

void releaseProbeConnection() { display::releaseXServer(); }

std::optional<std::string> reachablePlatform() {
  if (const char* requested = environment("QT_QPA_PLATFORM")) {
    // Entries are tried in order, as Qt does; "name:options" keeps its options.
    std::string_view rest = requested;
    while (!rest.empty()) {
      const size_t semicolon = rest.find(';');
      const std::string_view entry = rest.substr(0, semicolon);
      // The options are cut off for the test alone: "xcb:opt" is looked up as "xcb" but returned
      // whole.
      if (usable(entry.substr(0, entry.find(':')))) return std::string(entry);
      rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
    }
    // A request that cannot be met does not fall back to the defaults below.
    return std::nullopt;
  }
  for (const char* name : {"xcb", "wayland"})
    if (usable(name)) return std::string(name);
  return std::nullopt;
}

}  // namespace corvantix::ui::qt
