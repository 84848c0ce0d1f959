// Pixels the dialog shows through the host's display callback, as an editor shows a preview.
#pragma once

#include <cstdint>

#include "platform/ui/Drawing.h"
#include "pluginapi/FilterRecord.h"

namespace corvantix::dialog {

struct DialogSession;

// Planes of 8-bit samples: rows rowBytes apart, planes planeBytes apart.
struct EightBitPlanes {
  void* pixels;
  PiRect32 bounds;
  int32_t imageMode;  // kPiModeRgb (three planes) or kPiModeGrayScale (one)
  int32_t rowBytes, planeBytes;
};

// Draws the planes onto the face with their top-left at `at`, inside the context's clip.
// The caller checks that the host has a display callback.
void DisplayThroughHost(DialogSession& session, ui::DeviceContext& dc, const EightBitPlanes& planes, ui::Point at);

}  // namespace corvantix::dialog
