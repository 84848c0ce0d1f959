// corvantix: the command-line host of the Corvantix filter plug-in.
#include <iostream>

#include "hosts/cli/BatchRun.h"
#include "hosts/cli/CatalogCommand.h"
#include "hosts/cli/CliCommands.h"
#include "hosts/cli/CliOptions.h"
#include "hosts/cli/FilterRun.h"
#include "hosts/cli/PresetCommand.h"

namespace corvantix::hosts {

namespace {

// The commands that read only the plug-in's file.
int describePlugin(const CliOptions& options) {
  PluginFile plugin;
  std::string error;
  if (!readPluginFile(locatePlugin(options), plugin, error)) return failWith(kExitFailed, error);
  return options.command == "about" ? showAbout(plugin, std::cout) : listParameters(plugin, std::cout);
}

}  // namespace

int runCli(int argc, char** argv) {
  CliOptions options;
  std::string error;
  if (!parseCliOptions(std::vector<std::string>(argv + 1, argv + argc), options, error))
    return failWith(kExitUsage, error + "\nTry 'corvantix --help'.");
  if (options.help) {
    std::cout << kCliHelp;
    return kExitSuccess;
  }
  if (options.version) return showVersion(locatePlugin(options), std::cout);
  if (!options.outDir.empty()) return runBatch(options);
  if (options.command == "apply" || options.command == "render") return runFilterCommand(options);
  if (options.command == "preset") return showPreset(options, std::cout);
  if (options.command == "catalog") return writeCatalog(options);
  return describePlugin(options);
}

}  // namespace corvantix::hosts

int main(int argc, char** argv) { return corvantix::hosts::runCli(argc, argv); }
