// corvantix catalog FOLDER PAGE.html [--open]
#pragma once

#include "hosts/cli/CliOptions.h"

namespace corvantix::hosts {

// Writes the presets page of a folder of settings files; returns the exit code.
int writeCatalog(const CliOptions& options);

}  // namespace corvantix::hosts
