/*
 * Turns the arguments of the animate command into an options record, or into a message for the
 * user. isAnimateCommand only decides whether the command is meant; parseAnimateOptions then reads
 * the arguments again from the start, filling the record option by option and collecting the plain
 * words. Rules that involve several options wait for checkAnimate, when everything has been read,
 * so the options may come in any order. After a failure the record may be partly filled.
 */
#include "hosts/cli/AnimateOptions.h"

#include <charconv>
#include <cmath>

namespace corvantix::hosts {

namespace {

struct EasingName {
  const char* name;
  Easing easing;
};

constexpr EasingName kEasingNames[] = {
    {"linear", Easing::linear}, {"in", Easing::in}, {"out", Easing::out}, {"in-out", Easing::inOut}};

struct CompressionName {
  const char* name;
  ImageCompression compression;
};

constexpr CompressionName kCompressionNames[] = {
    {"none", ImageCompression::none}, {"fast", ImageCompression::fast}, {"small", ImageCompression::small}};

// An option that is not listed here is refused by the parser. A new one also needs its branch in
// takeValue, which lets a name it does not handle pass without a message.
constexpr const char* kValueOptions[] = {"--plugin", "--frames", "--over",  "--size",  "--mask",       "--set",
                                         "--ease",   "--fps",    "--depth", "--video", "--compression"};

bool takesValue(const std::string& name) {
  for (const char* option : kValueOptions)
    if (name == option) return true;
  return false;
}

// from_chars stops at the first character that does not fit, so comparing the end refuses "12x". A
// leading space or plus sign and a number beyond 32 bits fail as well.
bool parseWhole(const std::string& text, int32_t& value) {
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  return failure == std::errc() && end == text.data() + text.size();
}

// from_chars also reads "inf" and "nan", which the finite test turns away. "29.97" passes, while
// "30000/1001" stops at the slash and fails.
bool parseRate(const std::string& text, double& value) {
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  return failure == std::errc() && end == text.data() + text.size() && std::isfinite(value) && value > 0 &&
         value <= 1000;
}

// One option's value into the record; false and a message when it does not fit.
bool takeValue(const std::string& name, const std::string& value, AnimateOptions& out, std::string& error) {
  if (name == "--plugin") out.pluginPath = value;
  if (name == "--over") out.over = value;
  if (name == "--size") out.size = value;
  if (name == "--mask") out.maskPath = value;
  if (name == "--video") out.video = value;
  // Repeated --set options add up in the order given; for the other options the last one wins.
  if (name == "--set") out.assignments.push_back(value);
  if (name == "--frames" && (!parseWhole(value, out.frames) || out.frames < 1)) {
    error = "--frames takes a whole number of frames from 1, not " + value;
    return false;
  }
  if (name == "--fps" && !parseRate(value, out.framesPerSecond)) {
    error = "--fps takes a number of frames a second above 0 and up to 1000, not " + value;
    return false;
  }
  if (name == "--depth") {
    // Tested at 32 bits before narrowing: 65544 cut to 16 bits would pass as 8.
    int32_t depth = 0;
    if (!parseWhole(value, depth) || (depth != 8 && depth != 16 && depth != 32)) {
      error = "--depth takes 8, 16 or 32, not " + value;
      return false;
    }
    out.depth = int16_t(depth);
  }
  if (name == "--ease") {
    bool known = false;
    for (const EasingName& entry : kEasingNames)
      if (value == entry.name) known = true, out.easing = entry.easing;
    if (!known) {
      error = "--ease takes linear, in, out or in-out, not " + value;
      return false;
    }
  }
  if (name == "--compression") {
    bool known = false;
    for (const CompressionName& entry : kCompressionNames)
      if (value == entry.name) known = true, out.compression = entry.compression;
    if (!known) {
      error = "--compression takes none, fast or small, not " + value;
      return false;
    }
  }
  return true;
}

bool checkAnimate(AnimateOptions& out, std::vector<std::string>& operands, std::string& error) {
  if (out.help) return true;
  // Without --video the last operand is the output: "a b c" gives keyframes a and b and output c.
  // With --video all three are keyframes.
  if (out.video.empty()) {
    if (operands.empty()) {
      error = "animate needs keyframes and OUT, or --video";
      return false;
    }
    out.out = operands.back();
    operands.pop_back();
  }
  out.keyframes = operands;
  if (out.keyframes.size() < 2) {
    error = "animate needs at least two keyframes";
    return false;
  }
  // Equal means both are given or both are missing, and either case is refused.
  if (out.over.empty() == out.size.empty()) {
    error = "animate needs either --over PICTURE|FOLDER|VIDEO or --size WIDTHxHEIGHT";
    return false;
  }
  if (out.depth && out.size.empty()) {
    error = "--depth goes with --size; over a picture or a clip the frames keep its depth";
    return false;
  }
  return true;
}

}  // namespace

bool isAnimateCommand(const std::vector<std::string>& arguments) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // The path after --plugin is skipped so that it is not taken for the command. Values of other
    // options are not: in "--fps 25 animate" the first plain word is 25 and the answer is false,
    // so such options belong after the command or in the form --fps=25.
    if (argument == "--plugin") {
      ++i;
      continue;
    }
    if (argument.size() >= 2 && argument[0] == '-') continue;
    return argument == "animate";
  }
  return false;
}

bool parseAnimateOptions(const std::vector<std::string>& arguments, AnimateOptions& out, std::string& error) {
  out = AnimateOptions{};
  std::vector<std::string> operands;
  bool command = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--") {
      out.videoOptions.assign(arguments.begin() + long(i) + 1, arguments.end());
      if (out.video.empty()) {
        error = "options after -- are for ffmpeg and go with --video";
        return false;
      }
      break;
    }
    if (argument == "--help" || argument == "-h") {
      out.help = true;
      continue;
    }
    // A lone "-" counts as a plain word. The first plain word is the command itself and is dropped
    // without a comparison, which isAnimateCommand has to have made.
    if (argument.size() < 2 || argument[0] != '-') {
      if (command)
        operands.push_back(argument);
      else
        command = true;
      continue;
    }
    // Only the first equals sign splits, so "--set=a=b" gives the value "a=b".
    const size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    if (!takesValue(name)) {
      error = name + " is not an option of animate";
      return false;
    }
    std::string value;
    if (equals != std::string::npos)
      value = argument.substr(equals + 1);
    else if (i + 1 < arguments.size())
      value = arguments[++i];
    // Catches both "--size=" and an option that ends the line without its value.
    if (value.empty()) {
      error = name + " needs a value";
      return false;
    }
    if (!takeValue(name, value, out, error)) return false;
  }
  return checkAnimate(out, operands, error);
}

}  // namespace corvantix::hosts
