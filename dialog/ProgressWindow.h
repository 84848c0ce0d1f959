// "MONDO_PROGRESS": the small window that shows a PSD export's percentage while it runs.
#pragma once

#include <string>

namespace corvantix::ui {
struct Dialog;
}

namespace corvantix::dialog {

struct DialogSession;

constexpr int32_t kProgressTimer = 993;
constexpr int32_t kProgressDelayMs = 1000;
constexpr int32_t kProgressTextId = 2;

// The open progress window, or null.
ui::Dialog* ProgressWindow();

// Runs the window without owner: a second later the export runs inside it, with the wait cursor,
// and the window closes. Closed before then, or once the main dialog has ended, it exports nothing.
// An export that fails is reported in a message once the window has closed.
void RunProgressWindow(DialogSession& session, const std::string& path);

}  // namespace corvantix::dialog
