// Whether a display answers, asked for real before a toolkit is started, which may end the
// whole process when it finds none.
#pragma once

namespace corvantix::display {

// Whether the X server DISPLAY names accepts a connection. One that does keeps this connection
// until releaseXServer: a server whose last client leaves resets itself and refuses connections
// meanwhile (a fresh Xvfb does), which would refuse the toolkit's own connection.
bool xServerAnswers();
void releaseXServer();

// Whether a Wayland compositor accepts a connection at WAYLAND_DISPLAY (else wayland-0).
bool waylandAnswers();

}  // namespace corvantix::display
