#include "hosts/cli/DisplayCheck.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace corvantix::hosts {

namespace {

const char* environment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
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
  const int socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socketFd < 0) return false;
  const bool answered = ::connect(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(socketFd);
  return answered;
}

bool xServerAnswers() {
  static xcb_connection_t* held = nullptr;
  if (held) return true;
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (connection && xcb_connection_has_error(connection) == 0) {
    held = connection;
    return true;
  }
  if (connection) xcb_disconnect(connection);
  return false;
}

}  // namespace

std::string missingDisplay() {
  if (environment("QT_QPA_PLATFORM") || waylandAnswers()) return {};
  const char* display = environment("DISPLAY");
  if (!display) return "DISPLAY is not set";
  if (!xServerAnswers()) return std::string("no X server answers at DISPLAY=") + display;
  return {};
}

}  // namespace corvantix::hosts
