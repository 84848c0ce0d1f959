// The command line of the corvantix host: one command and the options that go with it.
#pragma once

#include <string>
#include <vector>

enum ExitCode : int {
  kExitSuccess = 0,
  kExitFailed = 1,     // the filter refused or failed, or its file cannot be read
  kExitUsage = 2,      // the command line is wrong
  kExitCancelled = 130,
};

struct CliOptions {
  bool help = false;
  std::string command;
  std::string pluginPath;  // empty: from the environment or next to the program
};

// False and a message when the arguments do not make a command line.
bool parseCliOptions(const std::vector<std::string>& arguments, CliOptions& out, std::string& error);

// --plugin, else CORVANTIX_PLUGIN, else corvantix.so next to the running program.
std::string locatePlugin(const CliOptions& options);

extern const char* const kCliHelp;
