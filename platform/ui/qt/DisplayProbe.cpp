#include "platform/ui/qt/DisplayProbe.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QLibraryInfo>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

namespace corvantix::ui::qt {

namespace {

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

const char* environment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// An X server whose last client leaves resets itself and refuses connections meanwhile (a fresh
// Xvfb does), so the probe's connection stays open until Qt has made its own.
xcb_connection_t* heldConnection = nullptr;

bool xServerAnswers() {
  if (!environment("DISPLAY")) return false;
  releaseProbeConnection();
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (connection && xcb_connection_has_error(connection) == 0) {
    heldConnection = connection;
    return true;
  }
  if (connection) xcb_disconnect(connection);
  return false;
}

bool waylandAnswers() {
  const char* display = environment("WAYLAND_DISPLAY");
  if (!display) display = "wayland-0";
  std::string path = display;
  if (display[0] != '/') {
    const char* runtime = environment("XDG_RUNTIME_DIR");
    if (!runtime) return false;
    path = std::string(runtime) + "/" + display;
  }
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socketFd < 0) return false;
  const bool answered = connect(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(socketFd);
  return answered;
}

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

bool usable(std::string_view name) {
  const PlatformEntry* entry = nullptr;
  for (const PlatformEntry& candidate : kPlatforms)
    if (candidate.name == name) entry = &candidate;
  if (!entry) return false;
  const bool reached = entry->reach == Reach::none  ? true
                       : entry->reach == Reach::x11 ? xServerAnswers()
                                                    : waylandAnswers();
  if (!reached) return false;
  std::error_code error;
  for (const auto& folder : pluginFolders())
    if (std::filesystem::exists(folder / entry->pluginFile, error)) return true;
  releaseProbeConnection();
  return false;
}

}  // namespace

void releaseProbeConnection() {
  if (heldConnection) xcb_disconnect(heldConnection);
  heldConnection = nullptr;
}

std::optional<std::string> reachablePlatform() {
  if (const char* requested = environment("QT_QPA_PLATFORM")) {
    // Entries are tried in order, as Qt does; "name:options" keeps its options.
    std::string_view rest = requested;
    while (!rest.empty()) {
      const size_t semicolon = rest.find(';');
      const std::string_view entry = rest.substr(0, semicolon);
      if (usable(entry.substr(0, entry.find(':')))) return std::string(entry);
      rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
    }
    return std::nullopt;
  }
  for (const char* name : {"xcb", "wayland"})
    if (usable(name)) return std::string(name);
  return std::nullopt;
}

}  // namespace corvantix::ui::qt
