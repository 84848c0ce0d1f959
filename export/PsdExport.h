// The PSD export command: the filter's result at the full size of the image, as a layered PSD.
#pragma once

#include "render/RenderHost.h"
#include "render/RenderRun.h"
#include "settings/SettingsRecord.h"

namespace corvantix {

// Sets the export's percentage text in its progress window (null: no window).
using ShowProgressText = void (*)(const char* text);

// Renders the layer through the render driver into the Render target buffer and writes the
// file beside path, renamed over it once whole: a failed export leaves what was at path as it
// was. Returns 0, 99 when no file can be made in the folder, -99 when the buffer cannot be
// created, or 98 when a write failed (a full disk). The render mode, pan, zoom and host
// rectangles are as before afterwards, and the work keeps no target.
int runPsdExport(const char* path, ShowProgressText showProgressText, SettingsRecord& settings, RenderRun& run,
                 RenderWork& work, const RenderHost& host);

}  // namespace corvantix
