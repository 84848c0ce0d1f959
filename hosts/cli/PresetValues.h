// Settings files (.r4u presets) as descriptor values, read with the plug-in's own file reader.
#pragma once

#include <string>

#include "hosts/parameters/ParameterCatalog.h"
#include "settings/SettingsRecord.h"
#include "settings/ThumbnailSection.h"

namespace corvantix::hosts {

// The filter's defaults with the file's values over them, and the file's thumbnail when one is
// wanted (null: not wanted). False and a message naming the file when it cannot be read or is
// no settings file.
bool readPreset(const std::string& path, SettingsRecord& settings, ThumbnailPixels* thumbnail, bool& hasThumbnail,
                std::string& error);

// Puts the preset's values into the descriptor, typed as the catalog says: colours as their
// 8-bit value, the enumerations by their codes. False when a value lies outside its enumeration.
bool putPresetValues(const SettingsRecord& settings, const ParameterCatalog& catalog, Descriptor& descriptor,
                     std::string& error);

// The other way: the defaults with the descriptor's values over them, each stored as the
// filter stores it when it reads its scripting parameters; each direction's z follows its x
// and y, as the dialog's pads set it.
void takePresetValues(const Descriptor& descriptor, SettingsRecord& settings);

}  // namespace corvantix::hosts
