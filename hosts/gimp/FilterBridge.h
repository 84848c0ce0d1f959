// One call of a bridge procedure: the plug-in loaded through the engine beside this program,
// its parameters from the run mode, the drawable filtered and written back.
#pragma once

#include <libgimp/gimp.h>

#include <string>

namespace corvantix::hosts {

struct BridgeOutcome {
  GimpPDBStatusType status = GIMP_PDB_SUCCESS;
  std::string message;  // why it did not succeed, as GIMP shows it
};

BridgeOutcome runBridgeProcedure(const std::string& procedure, const GimpParam* arguments, int count);

// The plug-in library next to the running program.
std::string pluginBesideProgram();

}  // namespace corvantix::hosts
