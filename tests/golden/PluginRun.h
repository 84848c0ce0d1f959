// One filter run of the plug-in as an editor replays a recorded action: the settings arrive as
// the host's scripting descriptor, Start renders the final image through PluginMain, and
// between Start and Finish the dialog's preview is rendered as the dialog would render it.
// Only PluginRun.cpp knows the plug-in's insides (the scripting table and the preview render).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "composite/InProcessPlugin.h"
#include "settings/SettingsRecord.h"

namespace corvantix::hosts {

struct RunOutputs {
  EngineDocument final;          // the document after Start
  std::vector<uint8_t> preview;  // 8-bit planar preview pixels
  int32_t previewWidth = 0, previewHeight = 0;
  std::string failure;  // empty when every call succeeded
};

// The descriptor that gives these settings to the plug-in's scripting reader.
Descriptor scriptingDescriptor(const SettingsRecord& settings);

// Prepare, Start (the final render over `source`), a preview over `source` at `previewZoom`
// of the whole filter area (as the dialog shows it: at most 520 x 375 preview pixels, no pan),
// Continue and Finish.
RunOutputs runFilterWithPreview(InProcessPlugin& plugin, const SettingsRecord& settings, const EngineDocument& source,
                                int32_t previewZoom);

}  // namespace corvantix::hosts
