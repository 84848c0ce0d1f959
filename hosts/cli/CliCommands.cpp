/*
 * Answers the commands that describe the plug-in instead of filtering a picture. Most of the text
 * comes from a PluginFile that has already been read; only the About box opens the plug-in in an
 * engine and calls it. Failures leave through failWith, so each function's result can serve
 * directly as the exit code.
 */
#include "hosts/cli/CliCommands.h"

#include <iomanip>
#include <iostream>

#include "hosts/cli/BuildInfo.h"
#include "hosts/cli/CliOptions.h"
#include "hosts/cli/PluginSession.h"

namespace corvantix::hosts {

namespace {

// Returns one string so that setw(8) in listParameters pads the quotes too: 'sgky' is six
// characters and gets two blanks.
std::string quoted(const std::string& code) { return "'" + code + "'"; }

// Null means that the suite has no enumeration of this type, and listParameters then ends the line
// after the name.
const TerminologyEnumeration* findEnumeration(const TerminologySuite& suite, PiKey type) {
  for (const TerminologyEnumeration& enumeration : suite.enumerations)
    if (enumeration.type == type) return &enumeration;
  return nullptr;
}

}  // namespace

int showAbout(const PluginFile& plugin, std::ostream& out) {
  const PropertyList& properties = plugin.properties;
  out << "name:     " << properties.name << "\n"
      << "category: " << properties.category << "\n"
      << "version:  " << properties.versionMajor << "." << properties.versionMinor << "\n";
  return kExitSuccess;
}

int showAboutBox(const std::string& pluginPath) {
  // Pushes out what showAbout has left in the buffer, so the text is there before the plug-in is
  // opened.
  std::cout << std::flush;
  std::string error;
  Engine* engine = openPluginForSession(pluginPath, error);
  if (!engine) return failWith(kExitFailed, error);
  const PiResult result = engineCall(*engine, kPiSelectorAbout);
  if (result != kPiNoError) return failWith(kExitFailed, "the About box failed with code " + std::to_string(result));
  return kExitSuccess;
}

int showVersion(const std::string& pluginPath, std::ostream& out) {
  // Written before the file is read, so the program's own version appears even when the plug-in
  // cannot be read.
  out << "corvantix " << kBuildVersion << "\n" << std::flush;
  PluginFile plugin;
  std::string error;
  if (!readPluginFile(pluginPath, plugin, error)) return failWith(kExitFailed, error);
  out << "plug-in " << plugin.properties.versionMajor << "." << plugin.properties.versionMinor << " (" << plugin.path
      << ")\n";
  return kExitSuccess;
}

// One line per parameter; names are quoted because some end in a blank.
int listParameters(const PluginFile& plugin, std::ostream& out) {
  out << "key     type    name\n";
  for (const TerminologySuite& suite : plugin.terminology.suites) {
    for (const TerminologyEvent& event : suite.events) {
      for (const TerminologyParameter& parameter : event.parameters) {
        out << std::left << std::setw(8) << quoted(keyText(parameter.key)) << std::setw(8)
            << quoted(keyText(parameter.type)) << '"' << parameter.name << '"';
        if (const TerminologyEnumeration* enumeration = findEnumeration(suite, parameter.type)) {
          // Changes to a comma after the first name, which gives: = "a", "b".
          const char* separator = " = ";
          for (const TerminologyEnumerator& enumerator : enumeration->enumerators) {
            out << separator << '"' << enumerator.name << '"';
            separator = ", ";
          }
        }
        out << "\n";
      }
    }
  }
  return kExitSuccess;
}

}  // namespace corvantix::hosts
