#pragma once

#include "settings/SettingsRecord.h"

namespace corvantix {

// Writes every effect parameter's default.
void loadDefaults(SettingsRecord& settings);

// The Prepare step: run fields, the settings name, then the defaults.
void prepareSettings(SettingsRecord& settings);

// Copy the preset subset (everything that shapes the sun except its centre) into a
// snapshot slot, or back. Other fields of the destination are left as they are.
void takeSnapshot(const SettingsRecord& settings, SettingsRecord& slot);
void restoreSnapshot(SettingsRecord& settings, const SettingsRecord& slot);

// Copies a text into a settings text field, truncating to its capacity.
void setSettingsText(char (&field)[kSettingsTextCapacity], const char* text);

}  // namespace corvantix
