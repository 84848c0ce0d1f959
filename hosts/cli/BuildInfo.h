// What the build knows of itself, set when it was configured.
#pragma once

namespace corvantix::hosts {

// The project's version, and what git said of the sources when there was a checkout:
// "1.0.0 (v1.0.0-3-gf4317c7-dirty)".
extern const char* const kBuildVersion;

// The installed plug-in's folder relative to the installed program's: "../lib/corvantix".
extern const char* const kPluginFolderFromProgram;

// The bundled sample picture relative to the program, in the build folder as installed:
// "../share/corvantix/dusk-landscape.png".
extern const char* const kSampleFromProgram;

}  // namespace corvantix::hosts
