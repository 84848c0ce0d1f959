// The dialog's catalog commands: the page is written, then shown in the user's browser.
#pragma once

#include "settings/SettingsHistory.h"

namespace corvantix {

// The presets page of the folder's settings files, through the run's Thumbnail buffer.
void presetsPageCommand(const char* sourceFolder, const char* pagePath);

// The memory-dots page: every filled dot rendered at 300 pixels on the longer side with its
// own settings; the settings in force before are put back afterwards.
void memoryDotsPageCommand(const char* pagePath, const bool (&filled)[kMemoryDotCount]);

}  // namespace corvantix
