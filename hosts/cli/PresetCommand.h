// corvantix preset FILE.r4u [--thumbnail OUT.png]
#pragma once

#include <ostream>

#include "hosts/cli/CliOptions.h"

namespace corvantix::hosts {

// Prints the file's parameters by name to `out`, messages to standard error; returns the exit code.
int showPreset(const CliOptions& options, std::ostream& out);

}  // namespace corvantix::hosts
