#include "hosts/cli/CliOptions.h"

#include <cstdlib>
#include <filesystem>

const char* const kCliHelp = R"(corvantix - run the Corvantix sun filter plug-in from the command line

Usage: corvantix [--plugin PATH] COMMAND

Commands:
  about      show the filter's name, category and interface version from its property list
  params     list every scripting parameter: key, type, name and, for an enumeration,
             the names of its values, as the plug-in's terminology gives them
  help       show this text (also --help, -h)

Options:
  --plugin PATH  the plug-in library to use. Without it, the CORVANTIX_PLUGIN environment
                 variable names it, and without that, corvantix.so next to this program.

Exit codes:
  0    success
  1    the filter refused or failed, or its file is missing, truncated or corrupt
  2    bad usage: unknown command or option, missing value
  130  cancelled

Examples:
  corvantix about
  corvantix params
  corvantix --plugin build/bin/corvantix.so about
  CORVANTIX_PLUGIN=/opt/corvantix/corvantix.so corvantix params
)";

bool parseCliOptions(const std::vector<std::string>& arguments, CliOptions& out, std::string& error) {
  out = CliOptions{};
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h" || argument == "help") {
      out.help = true;
    } else if (argument == "--plugin") {
      if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
        error = "--plugin needs a path";
        return false;
      }
      out.pluginPath = arguments[++i];
    } else if (argument.rfind("--plugin=", 0) == 0) {
      out.pluginPath = argument.substr(9);
      if (out.pluginPath.empty()) {
        error = "--plugin needs a path";
        return false;
      }
    } else if (!argument.empty() && argument[0] == '-') {
      error = "unknown option " + argument;
      return false;
    } else if (out.command.empty()) {
      out.command = argument;
    } else {
      error = "unexpected argument " + argument + " after the command " + out.command;
      return false;
    }
  }
  if (!out.help && out.command.empty()) {
    error = "no command given";
    return false;
  }
  return true;
}

std::string locatePlugin(const CliOptions& options) {
  if (!options.pluginPath.empty()) return options.pluginPath;
  if (const char* fromEnvironment = std::getenv("CORVANTIX_PLUGIN"); fromEnvironment && *fromEnvironment)
    return fromEnvironment;
  std::error_code failure;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failure);
  return (failure ? std::filesystem::path("corvantix.so") : program.parent_path() / "corvantix.so").string();
}
