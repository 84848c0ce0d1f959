// Values between the controls and the settings record.
#pragma once

namespace corvantix::dialog {

void SettingsToControls();
// The value fields, not the sliders, are read: a typed number not yet committed still counts.
void ControlsToSettings();

}  // namespace corvantix::dialog
