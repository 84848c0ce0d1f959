// The dialog's catalog commands: the page is written, then shown in the user's browser.
#pragma once

#include "render/RenderHost.h"
#include "render/RenderRun.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsHistory.h"

namespace corvantix {

// The presets page of the folder's settings files, through the run's Thumbnail buffer.
void presetsPageCommand(const char* sourceFolder, const char* pagePath, ImageBuffer& thumbnail);

// The memory-dots page: every filled dot rendered at 300 pixels on the longer side with its
// own settings; the settings and the run's thumbnail in force before are put back afterwards.
void memoryDotsPageCommand(const char* pagePath, const bool (&filled)[kMemoryDotCount], SettingsRecord& settings,
                           ThumbnailTarget thumbnail, RenderRun& run, RenderWork& work, const RenderHost& host);

}  // namespace corvantix
