/*
 * Turns macros set by the build configuration into constants that other code can link to.
 */
#include "hosts/cli/BuildInfo.h"

namespace corvantix::hosts {

const char* const kBuildVersion = CORVANTIX_BUILD_VERSION;
const char* const kPluginFolderFromProgram = CORVANTIX_PLUGIN_FROM_PROGRAM;
const char* const kSampleFromProgram = CORVANTIX_SAMPLE_FROM_PROGRAM;

}  // namespace corvantix::hosts
