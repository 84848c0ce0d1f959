// The commands that run the filter over a picture: apply (a picture from a file) and render
// (a new transparent one).
#pragma once

#include "hosts/cli/CliOptions.h"

namespace corvantix::hosts {

// Writes its messages to standard error and returns the exit code.
int runFilterCommand(const CliOptions& options);

}  // namespace corvantix::hosts
