// Values between the controls and the settings record.
#pragma once

namespace corvantix::dialog {

struct DialogSession;

void SettingsToControls(DialogSession& session);
// The value fields, not the sliders, are read: a typed number not yet committed still counts.
void ControlsToSettings(DialogSession& session);

}  // namespace corvantix::dialog
