/*
 * Tests for a display by connecting to it, through xcb for X and a bare Unix socket for Wayland. A
 * successful X connection stays in heldConnection until releaseXServer or the next xServerAnswers
 * drops it, while the Wayland socket is closed before its function returns.
 */
#include "platform/display/DisplayReach.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace corvantix::display {

namespace {

xcb_connection_t* heldConnection = nullptr;

const char* environment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

}  // namespace

bool xServerAnswers() {
  if (!environment("DISPLAY")) return false;
  releaseXServer();
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (connection && xcb_connection_has_error(connection) == 0) {
    heldConnection = connection;
    return true;
  }
  // xcb reports a failed connect through an object with its error set, which still has to be
  // freed.
  if (connection) xcb_disconnect(connection);
  return false;
}

void releaseXServer() {
  if (heldConnection) xcb_disconnect(heldConnection);
  heldConnection = nullptr;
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
  // Strictly shorter, because the terminator is copied too: 107 characters fit the 108 bytes Linux
  // gives sun_path.
  if (path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socketFd < 0) return false;
  const bool answered = ::connect(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(socketFd);
  return answered;
}

}  // namespace corvantix::display
