// apply IN... --out-dir DIR: the same settings over many pictures, in one session of the plug-in.
#pragma once

#include "hosts/cli/CliOptions.h"

namespace corvantix::hosts {

// Writes its messages to standard error and returns the exit code: 1 when any picture failed,
// 130 when Ctrl-C stopped the batch.
int runBatch(const CliOptions& options);

}  // namespace corvantix::hosts
