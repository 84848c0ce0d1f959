// corvantix preset --save FILE.r4u [--picture IN] [--preset ...] [--action ...] [--set ...]
#pragma once

#include "hosts/cli/CliOptions.h"

namespace corvantix::hosts {

// Writes the settings as a settings file with the thumbnail the dialog's Save would give them
// over the picture; messages to standard error. Returns the exit code.
int savePreset(const CliOptions& options);

}  // namespace corvantix::hosts
