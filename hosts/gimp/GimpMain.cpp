// corvantix-gimp: a GIMP 2.10 plug-in program that hosts the Corvantix filter through the
// engine: the filter with one argument per parameter or with assignments in one text, the sun as
// a layer of its own, and an animation's frames as layers.
#include <libgimp/gimp.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "hosts/gimp/AnimationProcedure.h"
#include "hosts/gimp/BridgeNames.h"
#include "hosts/gimp/FilterBridge.h"
#include "hosts/gimp/ProcedureArguments.h"
#include "hosts/parameters/DefaultsProbe.h"

namespace corvantix::hosts {

namespace {

// What GIMP learns at registration: the filter's name, category and parameters from its file.
struct FilterFacts {
  std::unique_ptr<Engine> engine;                // the catalogue's enumerations point into its plug-in file
  std::string label = "Corvantix...", category;  // the menu's label, as the filter names itself
  ParameterCatalog catalog;
};

FilterFacts readFilterFacts() {
  FilterFacts facts;
  std::string error;
  facts.engine = openEngine(pluginBesideProgram(), error);
  Descriptor defaults;
  if (!facts.engine || !recordDefaults(*facts.engine, defaults, error)) {
    // Registered without parameters, a run then says why the filter cannot be used.
    std::fprintf(stderr, "corvantix-gimp: %s\n", error.c_str());
    return facts;
  }
  const PluginFile& plugin = facts.engine->plugin;
  if (!plugin.properties.name.empty()) facts.label = plugin.properties.name;
  facts.category = plugin.properties.category;
  facts.catalog = buildCatalog(plugin, defaults);
  return facts;
}

// What each procedure registers: its menu entry (after the filter's name) or none, and its help.
struct ProcedureFacts {
  const char* name;
  const char* blurb;
  const char* help;
  const char* menuSuffix;  // null: no menu entry
};

constexpr char kInPlaceHelp[] =
    "Paints a fantasy sun into the drawable with the Corvantix filter, masked by the selection; the sun's place is "
    "measured on the whole layer. In a floating-point image the light goes into a new layer named \"Corvantix\" "
    "in Addition mode above the drawable instead, so the picture is kept.";
constexpr char kLayerHelp[] =
    "Adds the fantasy sun of the Corvantix filter as a new transparent layer named \"Corvantix\", the size of the "
    "image, above the active layer, which is left as it is; the selection masks the sun. The assignments are over "
    "the defaults and glue \"composite\", so the layer's opacity follows the light's brightness.";
constexpr char kAnimationHelp[] =
    "Adds the frames of an animation as new layers above the active layer, which is left as it is: each the layer "
    "with the sun, as the filter paints it, and named for GIMP's animation playback (\"Frame 1 (83ms)\"). The "
    "parameters move from the start's values on the first frame to the end's (over the start's) on the last. From "
    "the menu the start is the last values and the end what the dialog's OK accepts.";

void install(const ProcedureFacts& procedure, const FilterFacts& facts,
             const std::vector<ProcedureArgument>& arguments) {
  std::vector<GimpParamDef> definitions;
  definitions.reserve(arguments.size());
  for (const ProcedureArgument& argument : arguments)
    definitions.push_back(
        {argument.type, const_cast<gchar*>(argument.name.c_str()), const_cast<gchar*>(argument.description.c_str())});
  // GIMP names a run's undo step after the procedure's label, else after the program: the
  // procedure for scripts has the filter's name as its label, though no menu shows it.
  std::string name = facts.label;
  if (name.ends_with("...")) name.resize(name.size() - 3);
  const std::string label = procedure.menuSuffix ? name + procedure.menuSuffix : name;
  gimp_install_procedure(procedure.name, procedure.blurb, procedure.help, "Corvantix", "Corvantix", "2026",
                         label.c_str(), "RGB*, GRAY*", GIMP_PLUGIN, gint(definitions.size()), 0, definitions.data(),
                         nullptr);
  if (procedure.menuSuffix) {
    const std::string menu = "<Image>/Filters/" + facts.category;
    gimp_plugin_menu_register(procedure.name, menu.c_str());
  }
}

void query() {
  try {
    const FilterFacts facts = readFilterFacts();
    install({kFilterProcedure, "Draws fantasy suns", kInPlaceHelp, "..."}, facts, filterArguments(facts.catalog));
    install({kAssignmentsProcedure, "Draws fantasy suns, with the parameters given as NAME=VALUE text", kInPlaceHelp,
             nullptr},
            facts, assignmentArguments());
    install({kLayerProcedure, "Draws a fantasy sun as a new layer, with the parameters given as NAME=VALUE text",
             kLayerHelp, " as a New Layer..."},
            facts, assignmentArguments());
    install({kAnimationProcedure, "Adds the frames of an animated sun as layers, from a start to an end keyframe",
             kAnimationHelp, " Animation..."},
            facts, animationArguments());
  } catch (const std::exception& problem) {
    std::fprintf(stderr, "corvantix-gimp: cannot register: %s\n", problem.what());
  } catch (...) {
    std::fprintf(stderr, "corvantix-gimp: cannot register\n");
  }
}

// Whatever happens inside, an outcome; building the message of a failure that ran out of
// memory may fail too, and then GIMP's own words stand alone.
BridgeOutcome runGuarded(const gchar* name, gint count, const GimpParam* arguments) noexcept {
  try {
    if (std::string(name) == kAnimationProcedure) return runAnimationProcedure(arguments, count);
    return runBridgeProcedure(name, arguments, count);
  } catch (const std::exception& problem) {
    try {
      return {GIMP_PDB_EXECUTION_ERROR, std::string("Corvantix failed: ") + problem.what()};
    } catch (...) {
    }
  } catch (...) {
  }
  return {GIMP_PDB_EXECUTION_ERROR, {}};
}

void run(const gchar* name, gint count, const GimpParam* arguments, gint* returned, GimpParam** results) {
  // GIMP reads the results after run() returns.
  static GimpParam values[2];
  static std::string message;
  BridgeOutcome outcome = runGuarded(name, count, arguments);
  message = std::move(outcome.message);
  values[0].type = GIMP_PDB_STATUS;
  values[0].data.d_status = outcome.status;
  *returned = 1;
  if (!message.empty()) {
    values[1].type = GIMP_PDB_STRING;
    values[1].data.d_string = message.data();
    *returned = 2;
  }
  *results = values;
}

const GimpPlugInInfo kPlugInInfo = {nullptr, nullptr, query, run};

}  // namespace

}  // namespace corvantix::hosts

int main(int argc, char* argv[]) { return gimp_main(&corvantix::hosts::kPlugInInfo, argc, argv); }
