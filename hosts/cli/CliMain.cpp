// corvantix: the command-line host of the Corvantix filter plug-in.
#include <cstdio>
#include <exception>
#include <iostream>
#include <new>

#include "hosts/cli/AnimateOptions.h"
#include "hosts/cli/AnimateRun.h"
#include "hosts/cli/BatchRun.h"
#include "hosts/cli/CatalogCommand.h"
#include "hosts/cli/CliCommands.h"
#include "hosts/cli/CliOptions.h"
#include "hosts/cli/FilterRun.h"
#include "hosts/cli/OutOfMemory.h"
#include "hosts/cli/PresetCommand.h"
#include "hosts/cli/PresetSave.h"

namespace corvantix::hosts {

namespace {

// The commands that read only the plug-in's file.
int describePlugin(const CliOptions& options) {
  // runCli comes here after it has dispatched the other commands, which leaves params and about.
  PluginFile plugin;
  std::string error;
  const std::string path = locatePlugin(options);
  // path is declared before this object and so outlives it, which matters because the object is
  // handed a pointer to path's characters.
  const Activity reading("reading", path.c_str());
  if (!readPluginFile(path, plugin, error)) return failWith(kExitFailed, error);
  if (options.command != "about") return listParameters(plugin, std::cout);
  const int shown = showAbout(plugin, std::cout);
  // The text comes first, so a box that cannot open still leaves the user the printed description;
  // a failed showAbout skips the box.
  return shown == kExitSuccess && options.dialog ? showAboutBox(path) : shown;
}

}  // namespace

int runCli(int argc, char** argv) {
  // animate has a grammar of its own and must be caught before parseCliOptions, whose command
  // table does not know it.
  if (const std::vector<std::string> arguments(argv + 1, argv + argc); isAnimateCommand(arguments))
    return runAnimate(arguments);
  CliOptions options;
  std::string error;
  {
    // The braces end this activity before any command starts.
    const Activity reading("reading the command line");
    if (!parseCliOptions(std::vector<std::string>(argv + 1, argv + argc), options, error))
      return failWith(kExitUsage, error + "\nTry 'corvantix --help'.");
  }
  // Help and version need no command, so both are answered before options.command is looked at;
  // help wins when both are given.
  if (options.help) {
    std::cout << kCliHelp;
    return kExitSuccess;
  }
  if (options.version) return showVersion(locatePlugin(options), std::cout);
  // Must precede the apply test: a batch is also an apply, but its operands are all inputs.
  if (!options.outDir.empty()) return runBatch(options);
  if (options.command == "apply" || options.command == "render") return runFilterCommand(options);
  if (options.command == "preset")
    return options.savePath.empty() ? showPreset(options, std::cout) : savePreset(options);
  if (options.command == "catalog") return writeCatalog(options);
  return describePlugin(options);
}

}  // namespace corvantix::hosts

// Whatever fails on the way ends here with a message and exit code 1, never an abort; the
// files being written are gone by then.
int main(int argc, char** argv) {
  using namespace corvantix::hosts;
  watchForFailedAllocations();
  try {
    return runCli(argc, argv);
  } catch (const std::bad_alloc&) {
    // bad_alloc derives from std::exception, so its handler has to stand first.
    return reportOutOfMemory();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "corvantix: %s\n", failure.what());
  } catch (...) {
    std::fprintf(stderr, "corvantix: unexpected failure\n");
  }
  return kExitFailed;
}
