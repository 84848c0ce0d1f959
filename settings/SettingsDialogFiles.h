// The file-side steps of the dialog's "Save a settings file" and "Open a settings file".
#pragma once

#include <string>

#include "settings/SettingsFile.h"

namespace corvantix {

struct ImageBuffer;

constexpr const char* kSettingsExtension = ".r4u";

// "Corvantix settings" when the name is empty; its extension becomes ".r4u".
void normaliseSettingsName(SettingsRecord& settings);

// The file the save dialog proposes: settingsName without its extension, in settingsFolder.
std::string proposedSettingsPath(const SettingsRecord& settings);

// After the user chose a file: settingsFolder and settingsName follow it, and the file is
// written with the thumbnail. Returns 0 or kSettingsFileNotOpened.
int saveSettingsToChosenFile(const char* path, SettingsRecord& settings, const ImageBuffer& thumbnail);

// After the user chose a file: defaults first, then the file's values and thumbnail;
// settingsFolder and settingsName follow the file. Returns 0 or kSettingsFileNotOpened,
// which leaves the settings unchanged.
int openChosenSettingsFile(const char* path, SettingsRecord& settings, ThumbnailTarget thumbnail);

}  // namespace corvantix
