/*
 * Layers the settings for one run into a single descriptor and explains some outcomes in words.
 * buildDescriptor starts from the catalog's defaults and lets each source write over the same
 * descriptor, so a later source wins wherever two set the same parameter. The first source that
 * fails ends the build with its exit code, and the descriptor may then be partly filled.
 */
#include "hosts/cli/FilterSettings.h"

#include <cstdio>

#include "hosts/cli/OutOfMemory.h"
#include "hosts/cli/PresetValues.h"
#include "hosts/parameters/ActionFile.h"
#include "settings/SettingsHistory.h"

namespace corvantix::hosts {

namespace {

// The glue's name when the descriptor holds another than "composite", else empty.
std::string glueOtherThanComposite(const ParameterCatalog& catalog, const Descriptor& descriptor) {
  const CatalogParameter* glue = findParameter(catalog, "glue");
  if (!glue) return {};
  // The enum value for "composite" is found by assigning it to a copy. Comparing by index relies
  // on the assignment keeping the copy's entries in the descriptor's order.
  Descriptor composite = descriptor;
  std::string error;
  applyAssignment(catalog, "glue=composite", composite, error);
  for (size_t i = 0; i < descriptor.size(); ++i)
    if (descriptor[i].key == glue->key && descriptor[i].enumValue != composite[i].enumValue)
      return formatParameterValue(*glue, descriptor[i]);
  return {};
}

}  // namespace

int buildDescriptor(const CliOptions& options, const ParameterCatalog& catalog, Descriptor& descriptor) {
  descriptor = catalog.defaults;
  std::string error;
  if (!options.presetPath.empty()) {
    const Activity reading("reading", options.presetPath.c_str());
    SettingsRecord settings;
    bool hasThumbnail = false;
    if (!readPreset(options.presetPath, settings, nullptr, hasThumbnail, error)) return failWith(kExitFailed, error);
    if (!putPresetValues(settings, catalog, descriptor, error))
      return failWith(kExitFailed, options.presetPath + ": " + error);
  }
  if (!options.actionPath.empty()) {
    const Activity reading("reading", options.actionPath.c_str());
    const ActionReadResult read = readActionFile(options.actionPath, catalog, descriptor, error);
    // A file that cannot be read is a failed run; one that is read but does not fit counts as
    // wrong usage.
    if (read != ActionReadResult::read)
      return failWith(read == ActionReadResult::unreadable ? kExitFailed : kExitUsage, error);
  }
  // On a transparent picture only "composite" makes the light a layer of its own.
  if (options.command == "render") applyAssignment(catalog, "glue=composite", descriptor, error);
  for (const std::string& assignment : options.assignments)
    if (!applyAssignment(catalog, assignment, descriptor, error)) return failWith(kExitUsage, error);
  if (options.command == "render")
    if (const std::string glue = glueOtherThanComposite(catalog, descriptor); !glue.empty())
      return failWith(kExitUsage, "render: glue \"" + glue +
                                      "\" changes the picture's colour, not its coverage, so over the new "
                                      "transparent picture it would draw nothing; render takes glue \"composite\" "
                                      "(its default), and apply takes any glue over a picture");
  return kExitSuccess;
}

std::string filterResultMeaning(PiResult result) {
  // Other codes yield an empty text, so the caller's message shows the bare number.
  switch (result) {
    case kPiOutOfMemory: return " (out of memory)";
    case kPiBadParameters: return " (bad parameters)";
  }
  return "";
}

void warnWhenNoLastSettings(const CliOptions& options) {
  if (!options.lastSettings) return;
  if (const std::string problem = cachedSettingsProblem(); !problem.empty())
    std::fprintf(stderr, "corvantix: --last: cannot use the last settings (%s); the filter uses its defaults\n",
                 problem.c_str());
}

}  // namespace corvantix::hosts
