/*
 * Turns the program's arguments into a CliOptions, or into one message saying why they make no
 * command line. Two constant tables, one of commands and one of options, drive the work: a single
 * pass over the arguments looks options up and stores their values, and the checks that need the
 * whole line, such as whether an option belongs to the command, run after that pass because
 * options may stand before the command. The helpers report failure by returning false with the
 * message in a string the caller owns. Finding the plug-in library and reporting a failure with
 * its exit code are done here too, for the commands to share.
 */
#include "hosts/cli/CliOptions.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "hosts/cli/BuildInfo.h"
#include "hosts/cli/OutOfMemory.h"

namespace corvantix::hosts {

// runCli prints this text unchanged, so a command, option or accepted value altered in the tables
// below has to be altered here by hand. It is a raw string: line breaks and quotes count as they
// stand, and the first closing parenthesis directly followed by a double quote ends it. It also
// describes animate, which the tables below leave out.
const char* const kCliHelp = R"(corvantix - run the Corvantix sun filter plug-in from the command line

Usage:
  corvantix [--plugin PATH] apply IN OUT [--mask SELECTION] [SETTINGS] [RUN OPTIONS]
  corvantix [--plugin PATH] apply IN... --out-dir DIR [--format FORMAT] [--mask SELECTION] [SETTINGS]
  corvantix [--plugin PATH] render WIDTHxHEIGHT OUT [--depth BITS] [SETTINGS] [RUN OPTIONS]
  corvantix [--plugin PATH] animate KEY... [--frames N] (--over IN | --size WxH) OUT [ANIMATE OPTIONS]
  corvantix [--plugin PATH] animate KEY... (--over IN | --size WxH) --video OUT.mp4 [-- FFMPEG OPTIONS]
  corvantix [--plugin PATH] preset FILE.r4u [--thumbnail OUT.png]
  corvantix [--plugin PATH] preset --save FILE.r4u [--picture IN] [SETTINGS]
  corvantix catalog FOLDER PAGE.html [--open]
  corvantix [--plugin PATH] params | about [--dialog] | help | --version

Commands:
  apply      run the filter over the picture IN and write the result to OUT. OUT is written
             to a temporary file in its folder and renamed into place only when the filter
             succeeded, so a failure or a cancel leaves no half-written file; IN stays as it
             is until then, so OUT may be IN itself (but never the mask, preset or action
             file the run reads). The filter gives a 32-bit float picture the light alone;
             apply adds it to the picture, since light is linear and adding is how it
             combines (--light-only writes the light alone). Unchanged 16-bit samples are
             written back exactly as IN had them. With --out-dir, run it with the same
             settings over every picture IN and write each into DIR (see Batches below).
  render     run the filter over a new, fully transparent picture of WIDTH x HEIGHT pixels
             (each side at most 100000), so the light comes out as a layer whose opacity
             follows its brightness (glue "composite", also over presets and actions; the
             other glues change colour, not coverage, so they are refused here). It is
             drawn at OUT's depth: 32-bit float for OpenEXR, so that light brighter than
             white reaches the file, 8 bits for PNG and TIFF unless --depth says otherwise. A 32-bit layer takes its opacity
             from a second run at 16 bits; OpenEXR stores its colour premultiplied, as
             compositors expect
  animate    run the filter over a sequence of frames, its parameters moving from keyframe
             to keyframe (see Animations below)
  preset     print the parameters of a settings file (.r4u) by name; with --save, write one
             from the settings (see preset options below)
  catalog    write an HTML page showing every settings file of FOLDER with its thumbnail;
             the pictures go into a "web_images" folder beside PAGE.html. A failure or a
             cancel writes no page and takes away the pictures the run wrote
  params     list every scripting parameter: key, type, name and, for an enumeration,
             the names of its values, as the plug-in's terminology gives them
  about      show the filter's name, category and interface version from its property list;
             with --dialog, then the filter's own About box, as an editor's About menu does
             (where no window can open, only the text)
  help       show this text (also --help, -h)

Pictures are PNG, TIFF, OpenEXR or JPEG, chosen by the extension (.png .tif .tiff .exr .jpg
.jpeg); 8 and 16-bit pictures keep their depth, OpenEXR is 32-bit float. JPEG holds 8-bit
pictures without transparency only. PNG, TIFF and OpenEXR are written losslessly, compressed
on all processors: PNG deflated over its row filters, TIFF deflated behind a predictor
(horizontal differencing, for floats the floating-point predictor), OpenEXR with ZIP.
A picture is read as its viewers show it: an EXIF or TIFF orientation turns it upright, and
it is written upright. TIFF pictures may be tiled, in separate planes, a palette, 1-bit
(CCITT fax too) or JPEG-compressed; 16-bit float and 32-bit integer samples are read as
32-bit float, with a note. From OpenEXR the first part and layer with R, G and B (in either
case) is read, else Y (with RY and BY in colour); the data window's corner is kept when the
result is OpenEXR.

Settings (apply, render, preset --save). The filter always gets a full set of parameters,
so the same command gives the same picture. They start from the filter's defaults; then come
the preset, the action and the --set values, each over the ones before:
  --set NAME=VALUE     set one parameter. NAME is its name ("sun radius", "glue"; case does
                       not matter) or its key (0014, sgky). VALUE must fit its type: a whole
                       number (32-bit), a decimal number, a boolean (true/false, yes/no, 1/0)
                       or one of an enumeration's names ("screen") or codes (sg10).
                       May be given many times.
  --preset FILE.r4u    start from the values of a settings file
  --action FILE.json   start from the values of an action file written by --record
  --last               give the filter no parameters at all: it uses the settings of its
                       last run, as an editor does. Cannot go with the three above.

Run options (apply, render):
  --mask SELECTION     an 8-bit grey picture of the same size as IN: 255 selected, 0 not
  --record FILE.json   write the parameters the filter recorded as an action file
  --dialog             open the filter's dialog over the picture, as when a user picks it from
                       a menu: OK writes OUT, Cancel writes nothing and exits 130. Without a
                       display (DISPLAY unset, or no X server answering there) it says
                       so before any work, writes nothing and exits 130.
  --light-only         apply only: write a float picture's light alone, as the filter gives
                       it, instead of the picture with the light added
  --time               report the filter's own time, without reading and writing files, on
                       standard error as "corvantix: filter time SECONDS s"
  --compression KIND   how hard OUT is compressed when it is PNG, TIFF or OpenEXR: none
                       (stored, the largest files), fast (the default: deflate at zlib's
                       level 4; OpenEXR's own ZIP level) or small (zlib's level 9, slow).
                       JPEG output does not use it.
  --quality N          JPEG output only: its quality, 1 (smallest) to 100 (best), 95 by
                       default. PNG, TIFF and OpenEXR are lossless and do not use it.
  --depth BITS         render only: draw at 8, 16 or 32 (float) bits a sample instead of at
                       OUT's own depth; PNG holds 8 and 16, TIFF and OpenEXR all three
  A progress bar is drawn on standard error when it is a terminal. Ctrl-C (or SIGTERM or
  SIGHUP) cancels the run, also while OUT is being written: nothing is written and the
  exit code is 130.

Batches (apply IN... --out-dir DIR):
  --out-dir DIR        write each picture into DIR (made when missing) under its own name
  --format FORMAT      and in this format, png, tif, exr or jpg, rather than in its own
                       (JPEG holds 8 bits a sample: 16-bit and float pictures are
                       written reduced to 8 bits, said once; one with transparency,
                       which JPEG cannot hold, fails before it is filtered)
  The plug-in is loaded and its defaults are learnt once for the whole batch, and the next
  picture is read and the last one written while the filter works. A line such as
  "corvantix: 3/120 photo.png" names the picture in progress, beside the progress bar on a
  terminal. A picture that cannot be read, filtered or written is named with the reason and
  the batch goes on; at the end a summary says how many were written and which failed.
  Two pictures that would be written under one name, a picture inside DIR, or a picture that
  would replace a file the batch reads, stop the batch before any work. Ctrl-C stops it: the
  picture in progress is not written, the ones before it stay; so does memory running out.
  --record and --dialog do not go with --out-dir.

Animations (animate KEY... OUT):
  KEY is a keyframe: a settings file (FILE.r4u), an action file (FILE.json) or assignments
  as --set takes them, separated by ";" ("sun radius=40;glue=screen"). Each starts from the
  keyframe before it (the first from the filter's defaults) and sets values over it. "@N"
  after a keyframe puts it on frame N (frames count from 0: warm.r4u@12); the first is
  otherwise on frame 0, the last on the last frame, the others spread evenly between.
  Between keyframes numbers move along a line (colours channel by channel), the direction
  pads' vectors along the sphere, and the centre along a straight line, or with three
  keyframes or more along a smooth curve through them. Choices (glue, sun type, the check
  boxes) and the random seed are held from the keyframe before until the next one.
  On a keyframe's own frame the picture equals apply with that keyframe's values.
  --frames N           the number of frames; over a clip, its number unless given (at most it)
  --over IN            paint over a picture (every frame over the same one), a folder of
                       pictures (one frame each, in the order of their names and the numbers
                       in them) or a video, decoded frame by frame by ffmpeg
  --size WIDTHxHEIGHT  paint over a new transparent picture, as render does (glue
                       "composite" unless --set glue=... says otherwise); --depth as render
  --ease KIND          how a number moves between two keyframes: linear (the default), in
                       (slow, then fast), out (fast, then slow) or in-out (slow at both ends)
  --fps RATE           frames a second of an animated PNG or a video (24 by default)
  --video OUT.mp4      instead of OUT: hand the frames to ffmpeg as raw 8 or 16-bit RGB(A),
                       to be written in the container its extension names (.mp4, .mkv, .webm,
                       ...); the options after "--" go to ffmpeg before the output's name
                       (-- -c:v libx264 -crf 18)
  OUT is a name with the frame's number in it, "%d" or "%04d" (frame-%04d.png: frame-0000.png
  and on), in any format apply writes, so 16-bit and float frames too; or an animated PNG
  (a name ending in .png or .apng without a number), 8 or 16 bits. --set goes over every
  keyframe, --mask is one selection for every frame, and --compression works as for apply.
  Each frame is what apply makes of its picture (a float picture gets the light added) or,
  over a canvas, what render makes.
  Frames go through one session of the plug-in; the next frame is read and the last one
  written while the filter works. A progress bar over the frames is drawn on a terminal, and
  "corvantix: 24 frames written to OUT, 12.5 frames a second" closes the run. Ctrl-C keeps the
  frames already written (an animated PNG or a video ends after them) and none of the one
  in progress; the exit code is 130.

preset options:
  --thumbnail OUT.png  also write the thumbnail picture the settings file carries
  --save FILE.r4u      write a settings file of the settings (--preset, --action, --set over
                       the defaults) that the dialog's Load, --preset and catalog read, with
                       its thumbnail made as the dialog's Save makes it: the filter is run
                       with the settings over the picture, and the largest centred square
                       of the result is brought down to 128 x 128. The file is written whole
                       or not at all, and never over one of the command's own inputs
  --picture IN         the picture the thumbnail shows the sun over; without it, the sample
                       picture that comes with the program. The file holds directions to
                       1/100 and the sun's centre to 1/65536

catalog options:
  --open               show the written page in the desktop's browser

Common options:
  --plugin PATH  the plug-in library to use. Without it, the CORVANTIX_PLUGIN environment
                 variable names it, and without that, corvantix.so next to this program,
                 then in the plug-in folder of its installation (lib/corvantix/ beside the
                 bin/ folder that holds this program).
  --version      show this program's version and that of the plug-in, from its property list
  --help, -h     show this text
  Options also take their value as --option=VALUE.

Exit codes:
  0    success
  1    the filter refused or failed, a file is missing, unreadable or cannot be written, or
       memory ran out (which the message says; nothing is written then); in a batch, any
       picture failed
  2    bad usage: unknown command, option or parameter, a malformed value or action file,
       a batch whose pictures would be written under one name or into their own folder, an
       output that would replace a file the run reads (a mask, preset or action file)
  130  cancelled: Ctrl-C (also while catalog writes), the dialog was not accepted, or there
       is no display for it

Examples:
  corvantix apply photo.png sunny.png
  corvantix apply photo.tif sunny.tif --mask sky.png --set "sun radius=40" --set glue=screen
  corvantix render 1024x768 sun.png --set "spike count=0" --time
  corvantix render 1920x1080 sun.exr --set "sun radius=60"
  corvantix apply photo.png a.png --record sun.json
  corvantix apply other.png b.png --action sun.json --set "random seed=7"
  corvantix apply photo.png c.png --preset warm.r4u
  corvantix apply holiday/*.jpg --out-dir sunny --set glue=screen
  corvantix apply scans/*.tif --out-dir web --format jpg --preset warm.r4u
  corvantix animate 'sun radius=10;X center=0.2' 'sun radius=50;X center=0.8' --frames 48 --over photo.png sun.png
  corvantix animate warm.r4u cold.r4u@40 --over clip.mp4 --video sunny.mp4 -- -c:v libx264 -crf 18
  corvantix animate dawn.json noon.json dusk.json --frames 120 --size 1920x1080 frames/%04d.exr
  corvantix preset warm.r4u --thumbnail warm.png
  corvantix preset --save warm.r4u --set "sun cold/hot=80" --set glue=screen
  corvantix catalog ~/sun-presets presets.html --open
  corvantix params
  corvantix --plugin build/bin/corvantix.so about
)";

namespace {

// One bit for each command, so that an option can hold the set of commands it goes with in one
// number. A new command needs a free bit and a place in kAnyCommand, or --plugin would be refused
// with it.
enum CommandBit : unsigned {
  kApply = 1u << 0,
  kRender = 1u << 1,
  kPreset = 1u << 2,
  kParams = 1u << 3,
  kAbout = 1u << 4,
  kCatalog = 1u << 5,
  kAnyCommand = kApply | kRender | kPreset | kParams | kAbout | kCatalog,
  // apply and render give 1 | 2 = 3; options shared with preset add its 4 and have 7.
  kFilterRuns = kApply | kRender,
};

// What the checks need to know of a command: its bit to test options against, and how many
// operands it takes.
struct CommandSpec {
  const char* name;
  CommandBit bit;
  // An exact number, not a minimum: one more or one fewer is refused. A batch ignores it, and
  // preset --save counts as 0.
  size_t operands;
  // Worded to fit after "needs" and "and its" in the messages; empty where there are no operands.
  const char* operandNames;
};

// help is absent because parseCliOptions turns that word into a flag, and animate because runCli
// hands it on before parsing.
constexpr CommandSpec kCommands[] = {
    {"apply", kApply, 2, "IN and OUT"},
    {"render", kRender, 2, "WIDTHxHEIGHT and OUT"},
    {"preset", kPreset, 1, "a settings file"},
    {"params", kParams, 0, ""},
    {"about", kAbout, 0, ""},
    {"catalog", kCatalog, 2, "FOLDER and PAGE.html"},
};

// An option is of one of three kinds: flag set means a switch, text set means its value is stored
// as it stands, and neither set means that parseCliOptions treats the value itself.
struct OptionSpec {
  const char* name;
  // CommandBit values joined with |, which yields an integer rather than a CommandBit; hence the
  // plain unsigned.
  unsigned commands;
  std::string CliOptions::*text;  // options with a value (other than --set)
  bool CliOptions::*flag;         // options without
  const char* value = "a path";   // what the value is, for messages
};

// These three names are shared by the table and the parser, which picks their special treatment by
// comparing names; one constant for both keeps the two in step.
constexpr const char* kCompressionOption = "--compression";
constexpr const char* kDepthOption = "--depth";
constexpr const char* kQualityOption = "--quality";

// A new switch or path needs only a line here and a member in CliOptions. A new entry with neither
// pointer set also needs its own branch in parseCliOptions, since its value would otherwise end up
// among the --set assignments.
constexpr OptionSpec kOptions[] = {
    {"--plugin", kAnyCommand, &CliOptions::pluginPath, nullptr},
    {"--mask", kFilterRuns, &CliOptions::maskPath, nullptr},
    {"--set", kFilterRuns | kPreset, nullptr, nullptr},
    {"--action", kFilterRuns | kPreset, &CliOptions::actionPath, nullptr},
    {"--preset", kFilterRuns | kPreset, &CliOptions::presetPath, nullptr},
    {"--record", kFilterRuns, &CliOptions::recordPath, nullptr},
    {"--last", kFilterRuns, nullptr, &CliOptions::lastSettings},
    {"--dialog", kFilterRuns | kAbout, nullptr, &CliOptions::dialog},
    {"--time", kFilterRuns, nullptr, &CliOptions::timed},
    {"--light-only", kApply, nullptr, &CliOptions::lightOnly},
    {"--out-dir", kApply, &CliOptions::outDir, nullptr},
    {"--format", kApply, &CliOptions::outFormat, nullptr, "png, tif, exr or jpg"},
    {kCompressionOption, kFilterRuns, nullptr, nullptr},
    {kDepthOption, kRender, nullptr, nullptr},
    {kQualityOption, kFilterRuns, nullptr, nullptr},
    {"--thumbnail", kPreset, &CliOptions::thumbnailPath, nullptr},
    {"--save", kPreset, &CliOptions::savePath, nullptr},
    {"--picture", kPreset, &CliOptions::picturePath, nullptr},
    {"--open", kCatalog, nullptr, &CliOptions::openPage},
};

struct CompressionName {
  const char* name;
  ImageCompression compression;
};

// The same names are spelled out in two messages of parseCliOptions, which must follow a change
// here.
constexpr CompressionName kCompressionNames[] = {
    {"none", ImageCompression::none}, {"fast", ImageCompression::fast}, {"small", ImageCompression::small}};

// Matches the exact lower-case name; on a miss, compression keeps the value it had.
bool compressionNamed(const std::string& name, ImageCompression& compression) {
  for (const CompressionName& entry : kCompressionNames)
    if (name == entry.name) {
      compression = entry.compression;
      return true;
    }
  return false;
}

// Reads a JPEG quality from 1 to 100. quality is written only on success, so a refused text leaves
// the default in place.
bool qualityNamed(const std::string& text, int32_t& quality) {
  // With one to three digits and nothing else, std::stoi can neither throw nor overflow: 999 is
  // the largest number it sees. Signs, spaces and decimals are refused here, so "+5" fails, while
  // "095" passes and gives 95.
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const int value = std::stoi(text);
  // Three digits still allow 0 and 101 to 999, which are turned away here.
  if (value < 1 || value > 100) return false;
  quality = value;
  return true;
}

struct DepthName {
  const char* name;
  int16_t depth;
};

// 0 is deliberately no entry: in CliOptions it means that --depth was not given, so a user cannot
// ask for it.
constexpr DepthName kDepthNames[] = {{"8", 8}, {"16", 16}, {"32", 32}};

// Compares text, not numbers, so "08" or "16.0" is refused although its value would fit; depth is
// then left alone.
bool depthNamed(const std::string& name, int16_t& depth) {
  for (const DepthName& entry : kDepthNames)
    if (name == entry.name) {
      depth = entry.depth;
      return true;
    }
  return false;
}

// Names must match in full, without abbreviations. The pointer returned leads into the constant
// table, so it stays valid for the whole run; null means there is no such option.
const OptionSpec* findOption(const std::string& name) {
  for (const OptionSpec& option : kOptions)
    if (name == option.name) return &option;
  return nullptr;
}

// Null for an unknown command, which checkCommandLine turns into a message.
const CommandSpec* findCommand(const std::string& name) {
  for (const CommandSpec& command : kCommands)
    if (name == command.name) return &command;
  return nullptr;
}

// Judged by flag and not by text, because --set, --compression, --depth and --quality take a value
// yet have no text member.
bool takesValue(const OptionSpec& option) { return !option.flag; }

// One spelling for each format, in lower case: "tiff" and "jpeg" are refused here, although the
// help names them as file extensions.
constexpr const char* kBatchFormats[] = {"png", "tif", "exr", "jpg"};

bool isBatchFormat(const std::string& format) {
  for (const char* known : kBatchFormats)
    if (format == known) return true;
  return false;
}

// A batch takes any number of inputs and no OUT; some options make no sense over many pictures.
bool checkBatch(const CliOptions& options, std::string& error) {
  // Without --out-dir this is no batch, and the only thing left to refuse is a --format that would
  // have no effect. This branch is also the one taken for the commands other than apply.
  if (options.outDir.empty()) {
    if (!options.outFormat.empty()) error = "--format goes with --out-dir";
  } else if (options.operands.empty()) {
    error = "apply --out-dir needs at least one picture IN";
  } else if (!options.outFormat.empty() && !isBatchFormat(options.outFormat)) {
    error = "--format " + options.outFormat + ": not png, tif, exr or jpg";
  } else if (!options.recordPath.empty() || options.dialog) {
    // When both options are given, the message names --dialog.
    error = std::string(options.dialog ? "--dialog" : "--record") + " does not go with --out-dir";
  }
  // Success is read off the message, so error must be empty on entry; text left in it from before
  // would count as a failure. checkPreset works the same way.
  return error.empty();
}

// preset reads a settings file, or with --save writes one from settings given as for a filter run.
bool checkPreset(const CliOptions& options, std::string& error) {
  if (options.command != "preset") return true;
  if (options.savePath.empty()) {
    // The option table admits these four for preset as a whole, since --save needs them; only here
    // is it known that a file is being read. The first one found in this order is named: "preset
    // warm.r4u --set glue=screen" ends with "--set goes with preset --save".
    const char* writing = !options.assignments.empty()   ? "--set"
                          : !options.actionPath.empty()  ? "--action"
                          : !options.presetPath.empty()  ? "--preset"
                          : !options.picturePath.empty() ? "--picture"
                                                         : nullptr;
    if (writing) error = std::string(writing) + " goes with preset --save";
  } else if (!options.thumbnailPath.empty()) {
    error = "--thumbnail does not go with --save; read the written file's with preset FILE.r4u --thumbnail";
  }
  return error.empty();
}

// Checks what only the whole command line shows.
bool checkCommandLine(const CliOptions& options, const std::vector<const OptionSpec*>& given, std::string& error) {
  // Someone asking for help or the version gets it even when the command or its operands are
  // missing or wrong. Unknown options and bad values have already failed in parseCliOptions, so
  // "--help --bogus" is still an error.
  if (options.help || options.version) return true;
  if (options.command.empty()) {
    error = "no command given";
    return false;
  }
  const CommandSpec* command = findCommand(options.command);
  if (!command) {
    error = "unknown command " + options.command;
    return false;
  }
  // Tests the options as a group now that the command is known. For --mask the set is 3 and
  // preset's bit is 4; 3 & 4 is 0, so "preset --mask sky.png" is refused, whereas --set has 7, and
  // 7 & 4 is not 0.
  for (const OptionSpec* option : given) {
    if (!(option->commands & command->bit)) {
      error = std::string(option->name) + " is not an option of " + command->name;
      return false;
    }
  }
  // Has to follow the loop above: by now --out-dir can only belong to apply and --save only to
  // preset, which lets the operand counts below look at the two paths without asking for the
  // command. It also comes before those counts, so a batch without pictures gets its own message.
  if (!checkBatch(options, error) || !checkPreset(options, error)) return false;
  const bool batch = !options.outDir.empty();
  // --save names the one file preset --save writes.
  const size_t operands = options.savePath.empty() ? command->operands : 0;
  // A batch is left out of both count tests, as checkBatch has already asked for at least one
  // picture.
  if (!batch && options.operands.size() > operands) {
    // Index operands is the first argument too many, and it exists because the list is longer than
    // that. For "apply a.png b.png c.png" the index is 2, and the message reads "unexpected
    // argument c.png after the command apply and its IN and OUT".
    error = "unexpected argument " + options.operands[operands] + " after the command " + command->name;
    // Tests the adjusted count, so the names are left off for params and about, and also for
    // preset --save, where a settings file as operand is not expected.
    if (operands > 0) error += " and its " + std::string(command->operandNames);
    return false;
  }
  if (!batch && options.operands.size() < operands) {
    error = std::string(command->name) + " needs " + command->operandNames;
    return false;
  }
  // --last means the filter's own remembered settings, so values given beside it would have
  // nowhere to go; refusing them is better than dropping them silently.
  if (options.lastSettings &&
      (!options.assignments.empty() || !options.actionPath.empty() || !options.presetPath.empty())) {
    error = "--last gives the filter no parameters, so it cannot go with --set, --action or --preset";
    return false;
  }
  return true;
}

}  // namespace

// Walks the arguments once, without the program's name, and stops at the first one it cannot take.
// On failure out may be partly filled and should not be used.
bool parseCliOptions(const std::vector<std::string>& arguments, CliOptions& out, std::string& error) {
  // Starts from the defaults, so nothing from an earlier use of out survives.
  out = CliOptions{};
  // The options seen, kept for checkCommandLine: in "--mask sky.png apply a.png b.png" the command
  // is not yet known when --mask is read.
  std::vector<const OptionSpec*> given;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // The bare word help counts only while no command has been read; after one it is an ordinary
    // operand, so "apply help out.png" reads a picture named help.
    if (argument == "--help" || argument == "-h" || (argument == "help" && out.command.empty())) {
      out.help = true;
      continue;
    }
    if (argument == "--version") {
      out.version = true;
      continue;
    }
    // Anything that does not look like an option, including a lone "-" and an empty argument. The
    // first such word is the command and the later ones are operands in their order, wherever
    // options stand between them. The size is tested first, so an empty argument is not looked
    // into.
    if (argument.size() < 2 || argument[0] != '-') {
      if (out.command.empty())
        out.command = argument;
      else
        out.operands.push_back(argument);
      continue;
    }
    // Splits at the first "=" only, so "--set=glue=screen" gives the name --set and the value
    // "glue=screen". Without one, find returns npos and substr takes the whole argument.
    const size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const OptionSpec* option = findOption(name);
    if (!option) {
      error = "unknown option " + name;
      return false;
    }
    given.push_back(option);
    if (!takesValue(*option)) {
      // A switch is on by being present; "--dialog=no" is refused rather than read as a value or
      // ignored.
      if (equals != std::string::npos) {
        error = name + " takes no value";
        return false;
      }
      // flag is a pointer to a member, so this sets whichever bool of out the table names.
      out.*option->flag = true;
      continue;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // Takes the next argument whatever it looks like and steps over it, so a value may begin
      // with a dash. It follows that in "--mask --time" the mask is called "--time" and no timing
      // is asked for.
      value = arguments[++i];
    }
    const bool compression = name == kCompressionOption, depth = name == kDepthOption, quality = name == kQualityOption;
    // Reached by "--mask=", by an empty next argument and by an option that ends the line. Empty
    // text must not get through, because an empty member of CliOptions means that the option was
    // not given: an empty outDir, for instance, would quietly make a batch a single run.
    if (value.empty()) {
      // Options with a text member bring their own wording from the table; the others are told
      // apart here, and --set is what remains.
      error = name + " needs " +
              (option->text  ? option->value
               : compression ? "none, fast or small"
               : depth       ? "8, 16 or 32"
               : quality     ? "a quality from 1 to 100"
                             : "NAME=VALUE");
      return false;
    }
    // The options that convert their value come first; what is left is stored as text. Giving an
    // option twice keeps the last value, but each --set is appended, so their order is preserved.
    if (quality) {
      if (!qualityNamed(value, out.jpegQuality)) {
        error = name + " takes a whole number from 1 to 100, not ";
        error += value;
        return false;
      }
    } else if (compression || depth) {
      // Exactly one of the two is true here, so one test covers both: "--depth 12" gives "--depth
      // takes 8, 16 or 32, not 12".
      if (compression ? !compressionNamed(value, out.compression) : !depthNamed(value, out.depth)) {
        error = name;
        error += std::string(" takes ") + (compression ? "none, fast or small" : "8, 16 or 32") + ", not " + value;
        return false;
      }
    } else if (option->text)
      out.*option->text = value;
    else
      out.assignments.push_back(value);
  }
  return checkCommandLine(out, given, error);
}

// Settles on a path without opening anything. One named by option or environment is returned
// unchecked, so a wrong one shows up only when the file is read.
std::string locatePlugin(const CliOptions& options) {
  if (!options.pluginPath.empty()) return options.pluginPath;
  // A variable that is set but empty counts as not set, so the search goes on.
  if (const char* fromEnvironment = std::getenv("CORVANTIX_PLUGIN"); fromEnvironment && *fromEnvironment)
    return fromEnvironment;
  namespace fs = std::filesystem;
  std::error_code failure;
  // On Linux this link leads to the running executable, so the search depends neither on the
  // current folder nor on how the program was started. Passing failure makes the call report
  // errors there instead of throwing.
  const fs::path program = fs::read_symlink("/proc/self/exe", failure);
  // Without the program's own place there is no folder to search from, so the bare file name is
  // the last resort.
  if (failure) return "corvantix.so";
  const fs::path beside = program.parent_path() / "corvantix.so";
  // lexically_normal folds "." and ".." parts by text alone, without touching the disk, which
  // keeps the path readable in messages. This place is used only when it holds the library and the
  // one beside the program does not.
  const fs::path installed = (program.parent_path() / kPluginFolderFromProgram / "corvantix.so").lexically_normal();
  // Where neither holds one, the message names the place beside the program.
  return (!fs::exists(beside, failure) && fs::exists(installed, failure) ? installed : beside).string();
}

// Hands the exit code back so that a caller can report and leave in one return statement. The code
// given is not used once memory has run out.
int failWith(int exitCode, const std::string& message) {
  // Once memory has run out, any failure may come from it: none is reported as another.
  if (memoryHasRunOut()) return reportOutOfMemory();
  std::cerr << "corvantix: " << message << "\n";
  return exitCode;
}

}  // namespace corvantix::hosts
