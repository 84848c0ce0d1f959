// Command 117: the filter's result at full size, saved as a layered PSD file.
#pragma once

#include <cstdint>

namespace corvantix::dialog {

struct DialogSession;

constexpr const char* kPsdDefaultFileName = "Corvantix result.psd";

// Asks for the file, then exports it from the progress window; while that window is open, a
// request only brings it to the top. Changes no settings that render.
bool beginPsdExport(DialogSession& session, int32_t id);

}  // namespace corvantix::dialog
