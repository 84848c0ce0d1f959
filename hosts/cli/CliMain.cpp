// corvantix: the command-line host of the Corvantix filter plug-in.
#include <iostream>

#include "hosts/cli/CliCommands.h"
#include "hosts/cli/CliOptions.h"

int main(int argc, char** argv) {
  CliOptions options;
  std::string error;
  if (!parseCliOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::cerr << "corvantix: " << error << "\nTry 'corvantix --help'.\n";
    return kExitUsage;
  }
  if (options.help) {
    std::cout << kCliHelp;
    return kExitSuccess;
  }
  int (*command)(const PluginFile&, std::ostream&) = nullptr;
  if (options.command == "about") command = showAbout;
  if (options.command == "params") command = listParameters;
  if (!command) {
    std::cerr << "corvantix: unknown command " << options.command << "\nTry 'corvantix --help'.\n";
    return kExitUsage;
  }

  PluginFile plugin;
  if (!readPluginFile(locatePlugin(options), plugin, error)) {
    std::cerr << "corvantix: " << error << "\n";
    return kExitFailed;
  }
  return command(plugin, std::cout);
}
