// One call of a bridge procedure: the plug-in loaded through the engine beside this program,
// its parameters from the run mode, the drawable filtered and written back.
#pragma once

#include <libgimp/gimp.h>

#include <string>
#include <vector>

#include "hosts/engine/Engine.h"

namespace corvantix::hosts {

struct BridgeOutcome {
  GimpPDBStatusType status = GIMP_PDB_SUCCESS;
  std::string message;  // why it did not succeed, as GIMP shows it
};

BridgeOutcome runBridgeProcedure(const std::string& procedure, const GimpParam* arguments, int count);

// The plug-in library next to the running program.
std::string pluginBesideProgram();

// What the animation's procedure shares with the filter's.
// GEGL ready to move pixels, before a drawable is read.
void startPixelAccess();
// The plug-in beside the program, kept loaded to the end of the process; null and why not.
Engine* openSessionEngine(std::string& error);
BridgeOutcome judgeRun(const Engine& engine, PiResult result);
bool displayAvailable();
// The X window the dialog is kept above; 0 without one.
gint gimpWindow();
// The drawable's pixels and the selection under it, as they are now.
bool readDocument(gint32 image, gint32 drawable, EngineDocument& document, std::vector<uint16_t>& original,
                  std::string& error);
// One run of the filter over the document; with the dialog when interactive.
BridgeOutcome filterOnce(Engine& engine, EngineDocument&& document, const Descriptor& descriptor, bool interactive);

}  // namespace corvantix::hosts
