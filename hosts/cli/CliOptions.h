// The command line of the corvantix host: one command, its operands and the options that go with it.
#pragma once

#include <string>
#include <vector>

#include "hosts/imagefiles/ImageFiles.h"

namespace corvantix::hosts {

enum ExitCode : int {
  kExitSuccess = 0,
  kExitFailed = 1,  // the filter refused or failed, or a file cannot be read or written
  kExitUsage = 2,   // the command line is wrong
  kExitCancelled = 130,
};

struct CliOptions {
  bool help = false;
  bool version = false;
  std::string command;
  std::vector<std::string> operands;  // what follows the command: files, a size
  std::string pluginPath;             // empty: from the environment or next to the program

  // Filter runs (apply, render).
  std::string maskPath;
  std::vector<std::string> assignments;  // --set NAME=VALUE, in the order given
  std::string actionPath, presetPath, recordPath;
  bool lastSettings = false;
  bool dialog = false;
  bool timed = false;
  bool lightOnly = false;  // apply: a float picture is replaced by the light, not lit by it
  ImageCompression compression = ImageCompression::fast;  // --compression
  int32_t jpegQuality = kDefaultJpegQuality;              // --quality
  int16_t depth = 0;  // render --depth: 8, 16 or 32 bits a sample; 0: as OUT's format draws a new picture

  // apply IN... --out-dir DIR: a batch
  std::string outDir;
  std::string outFormat;  // png, tif, exr or jpg; empty: each input's own

  // preset
  std::string thumbnailPath;
  std::string savePath;     // preset --save: the settings file to write
  std::string picturePath;  // what its thumbnail shows the sun over; empty: the bundled sample

  // catalog
  bool openPage = false;
};

// False and a message when the arguments do not make a command line: unknown commands or
// options, options of another command, missing values or operands, options that exclude each other.
bool parseCliOptions(const std::vector<std::string>& arguments, CliOptions& out, std::string& error);

// --plugin, else CORVANTIX_PLUGIN, else corvantix.so next to the running program (a build
// folder), else in the plug-in folder of an installation, found relative to the program.
std::string locatePlugin(const CliOptions& options);

extern const char* const kCliHelp;

// Writes "corvantix: MESSAGE" to standard error and returns the exit code; once memory has
// run out, the out-of-memory message and kExitFailed instead.
int failWith(int exitCode, const std::string& message);

}  // namespace corvantix::hosts
