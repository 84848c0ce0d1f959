// The parameters a filter run hands the plug-in, as the command line gives them.
#pragma once

#include "hosts/cli/CliOptions.h"
#include "hosts/parameters/ParameterCatalog.h"

namespace corvantix::hosts {

// The filter's defaults, then the preset, the action, render's glue and the --set values, each
// over the ones before. Writes its messages to standard error and returns an exit code.
int buildDescriptor(const CliOptions& options, const ParameterCatalog& catalog, Descriptor& descriptor);

// With --last, says on standard error when the plug-in will find no last settings to use.
void warnWhenNoLastSettings(const CliOptions& options);

// What a filter result other than success means, as " (out of memory)"; empty when nothing is known.
std::string filterResultMeaning(PiResult result);

}  // namespace corvantix::hosts
