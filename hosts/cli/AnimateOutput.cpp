/*
 * Sends frames to one of three outputs, chosen by planOutput: a picture for each frame, an
 * animated PNG or a video piped to ffmpeg. writeFrame then takes one frame at a time and hands it
 * to the writer for that kind. The animated PNG and the video open at their first frame, whose
 * size and format set up the file, and grow under a temporary name in output.pending. finishOutput
 * closes them and only then puts them in place, so it must follow the last writeFrame.
 * AnimateOutput carries this state between calls without a lock, so calls must not overlap.
 */
#include "hosts/cli/AnimateOutput.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "hosts/engine/SixteenBitSamples.h"

namespace corvantix::hosts {

namespace {

namespace fs = std::filesystem;

// "%d" or "%0Nd" once, "%%" for a percent sign; false for anything else after a "%".
bool splitPattern(const std::string& pattern, AnimateOutput& output, bool& numbered) {
  numbered = false;
  // Text goes to the prefix until the number is met, then to the suffix.
  std::string* part = &output.prefix;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      *part += pattern[i];
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      *part += '%';
      ++i;
      continue;
    }
    // For "frame-%04d.png" the digits are "04", so the width is 4, the prefix "frame-" and the
    // suffix ".png"; the scan resumes after the "d".
    size_t end = i + 1;
    while (end < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[end]))) ++end;
    const std::string digits = pattern.substr(i + 1, end - i - 1);
    // Refuses a second number, a "%" without its "d", a width without a leading zero such as
    // "%4d", and more than three digits. The widest is thus "%099d", which std::stoi cannot
    // overflow on.
    if (numbered || end >= pattern.size() || pattern[end] != 'd' || (!digits.empty() && digits[0] != '0') ||
        digits.size() > 3)
      return false;
    output.width = digits.empty() ? 0 : std::stoi(digits);
    numbered = true;
    part = &output.suffix;
    i = end;
  }
  return true;
}

std::string lowercaseExtension(const std::string& path) {
  std::string extension = fs::path(path).extension().string();
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// ffmpeg chooses the container by the name's extension, so the temporary name keeps it.
bool reserveVideoFile(AnimateOutput& output, std::string& error) {
  if (std::string problem = replacementProblem(output.target); !problem.empty()) {
    error = problem;
    return false;
  }
  const fs::path path(output.target);
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string extension = path.extension().string();
  // "out/clip.mp4" becomes "out/.clip.corvantix-XXXXXX.mp4", in the target's own folder.
  std::string name = (folder / ("." + path.stem().string() + ".corvantix-XXXXXX" + extension)).string();
  // mkstemps fills in the six X's and creates the file at once, so the name is taken. It needs the
  // length of the extension to find the X's in front of it.
  const int descriptor = ::mkstemps(name.data(), int(extension.size()));
  if (descriptor < 0) {
    error = output.target + ": cannot write in " + folder.string() + " (" + std::strerror(errno) + ")";
    return false;
  }
  ::close(descriptor);
  // Set only once the temporary file exists; finishOutput takes an empty pending to mean that
  // nothing was begun.
  output.pending = std::make_unique<PendingFile>();
  output.pending->target = output.target;
  output.pending->temporary = name;
  return true;
}

const char* rawFormat(const EngineDocument& frame) {
  // Indexed by 16-bit, then colour, then transparency: a 16-bit RGB frame without transparency is
  // [1][1][0], "rgb48be". The "be" names match the high byte first order that writeVideoFrame
  // sends. Any depth but 16 lands in the 8-bit row, so 32-bit frames have to be turned away
  // earlier, by outputHoldProblem.
  static constexpr const char* kFormats[2][2][2] = {{{"gray", "ya8"}, {"rgb24", "rgba"}},
                                                    {{"gray16be", "ya16be"}, {"rgb48be", "rgba64be"}}};
  return kFormats[frame.depth == 16][frame.colourPlanes == 3][frame.transparency];
}

bool startEncoder(AnimateOutput& output, const EngineDocument& frame, std::string& error) {
  if (!reserveVideoFile(output, error)) return false;
  char rate[32];
  std::snprintf(rate, sizeof rate, "%g", output.framesPerSecond);
  // Raw video has no headers: ffmpeg cuts the stream into frames by the size and pixel format
  // given here, taken from the first frame. Later frames must have the same size, depth and
  // channels. "-y" is needed because reserveVideoFile has already created the file that ffmpeg
  // opens.
  std::vector<std::string> arguments{"ffmpeg",     "-v",
                                     "error",      "-y",
                                     "-f",         "rawvideo",
                                     "-pix_fmt",   rawFormat(frame),
                                     "-s",         std::to_string(frame.width) + "x" + std::to_string(frame.height),
                                     "-framerate", rate,
                                     "-i",         "pipe:0"};
  // Placed after the input and before the output name, where ffmpeg applies options to the output.
  arguments.insert(arguments.end(), output.videoOptions.begin(), output.videoOptions.end());
  arguments.push_back(output.pending->temporary);
  output.encoder = std::make_unique<FfmpegProcess>();
  return startProgram(arguments, PipeDirection::toProgram, *output.encoder, error);
}

std::string writeVideoFrame(AnimateOutput& output, const EngineDocument& frame) {
  std::string error;
  // The encoder starts with the first frame, since its size and format are not known before.
  if (!output.encoder && !startEncoder(output, frame, error)) return error;
  if (frame.depth == 8) {
    if (std::fwrite(frame.pixels.data(), 1, frame.pixels.size(), output.encoder->pipe) == frame.pixels.size())
      return {};
  } else {
    std::vector<uint8_t> bytes(frame.pixels.size());
    // The pixels are stored as bytes, two to a sample, so memcpy reads each sample without relying
    // on alignment. After conversion, a value of 0x1234 goes out as 0x12, 0x34.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      uint16_t value;
      std::memcpy(&value, frame.pixels.data() + i, sizeof value);
      value = fileSampleFromHost16(value);
      bytes[i] = uint8_t(value >> 8);
      bytes[i + 1] = uint8_t(value);
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), output.encoder->pipe) == bytes.size()) return {};
  }
  // Reached only when fwrite took fewer bytes than the frame has.
  return output.target + ": ffmpeg stopped taking frames (see its message above)";
}

std::string writeApngFrame(AnimateOutput& output, const EngineDocument& frame) {
  std::string error;
  // The first frame opens the file, and startApng is given the planned number of frames at that
  // point, before the rest exist.
  if (!output.apng) {
    output.pending = std::make_unique<PendingFile>();
    output.apng = std::make_unique<ApngFile>();
    // prepareFile puts the target's name in place of the temporary one.
    const auto start = [&](const std::string& path, std::string& failure) {
      if (startApng(path, frame, uint32_t(output.frames), output.framesPerSecond, output.compression, *output.apng,
                    failure))
        return true;
      failure = path + ": " + failure;
      return false;
    };
    if (!prepareFile(output.target, start, *output.pending, error)) return error;
  }
  if (!addApngFrame(*output.apng, frame, error)) return output.target + ": " + error;
  return {};
}

std::string writeNumbered(const AnimateOutput& output, const EngineDocument& frame, const PictureDetails& details,
                          int32_t index) {
  const std::string path = framePath(output, index);
  std::string error;
  // Each picture has a pending file of its own, so one that fails leaves the finished ones as they
  // are.
  PendingFile pending;
  const WriteOptions options{imageFileFormatFor(path), output.compression, details.originX, details.originY};
  const auto write = [&](const std::string& to, std::string& failure) {
    return writeImageFile(to, frame, failure, options);
  };
  // The picture gets its final name only after it was written in full; the error stays empty when
  // both steps succeed.
  if (prepareFile(path, write, pending, error)) commitFile(pending, error);
  return error;
}

}  // namespace

bool planOutput(const std::string& out, const std::string& video, const std::vector<std::string>& videoOptions,
                AnimateOutput& output, std::string& error) {
  output.videoOptions = videoOptions;
  if (!video.empty()) {
    // A video name wins over the pattern, which is then not looked at. The extension is required
    // because ffmpeg picks the container by it.
    output.kind = OutputKind::video;
    output.target = video;
    if (fs::path(video).extension().empty()) {
      error = video + ": name the video with its container's extension, such as .mp4, .mkv or .webm";
      return false;
    }
    return true;
  }
  bool numbered = false;
  if (!splitPattern(out, output, numbered)) {
    error = out + ": a name takes one frame number, %d or %04d (%% for a percent sign)";
    return false;
  }
  output.target = out;
  if (numbered) {
    output.kind = OutputKind::numbered;
    // A pattern has no format of its own, so the name of frame 0 is made and judged in its place.
    const std::string first = framePath(output, 0);
    if (imageFileFormatFor(first) == ImageFileFormat::unknown || fs::path(first).extension().empty()) {
      error = out + ": unknown picture format; use .png, .tif, .tiff, .exr, .jpg or .jpeg";
      return false;
    }
    return true;
  }
  output.kind = OutputKind::apng;
  const std::string extension = lowercaseExtension(out);
  if (extension != ".png" && extension != ".apng") {
    error = out + ": neither numbered pictures (a %d in the name, such as frame-%04d.png) nor an animated .png";
    return false;
  }
  output.prefix = out;
  return true;
}

std::string outputHoldProblem(const AnimateOutput& output, int16_t depth, bool transparency) {
  switch (output.kind) {
    // The numbered pictures share one pattern, so the name of frame 0 tells the format here too.
    case OutputKind::numbered: return formatHoldProblem(imageFileFormatFor(framePath(output, 0)), depth, transparency);
    case OutputKind::apng: return depth == 32 ? "an animated PNG holds 8 and 16-bit frames, not 32-bit float" : "";
    case OutputKind::video: return depth == 32 ? "a video is made of 8 or 16-bit frames, not 32-bit float" : "";
  }
  return {};
}

std::string framePath(const AnimateOutput& output, int32_t frame) {
  // Pads but never cuts: with width 4, frame 7 gives "0007" and frame 12345 stays "12345".
  std::string number = std::to_string(frame);
  if (number.size() < size_t(output.width)) number.insert(0, size_t(output.width) - number.size(), '0');
  return output.prefix + number + output.suffix;
}

std::string writeFrame(AnimateOutput& output, const EngineDocument& frame, const PictureDetails& details,
                       int32_t index) {
  std::string error;
  try {
    switch (output.kind) {
      case OutputKind::numbered: error = writeNumbered(output, frame, details, index); break;
      case OutputKind::apng: error = writeApngFrame(output, frame); break;
      case OutputKind::video: error = writeVideoFrame(output, frame); break;
    }
  } catch (const std::bad_alloc&) {
    // runFrames calls this on another thread; running out of memory becomes a message like the
    // other failures instead of an exception from the future.
    error = output.target + ": out of memory";
  }
  // Counts only frames that were written, which finishOutput and the closing message rely on.
  if (error.empty()) ++output.written;
  return error;
}

std::string finishOutput(AnimateOutput& output) {
  std::string error;
  // Numbered pictures are already in place one by one, and without a pending file no frame ever
  // opened the output.
  if (output.kind == OutputKind::numbered || !output.pending) return {};
  bool finished = true;
  if (output.apng) finished = finishApng(*output.apng, error);
  // finishProgram stands before the "&&", so the encoder is ended whatever the earlier result was.
  if (output.encoder) finished = finishProgram(*output.encoder, error) && finished;
  if (!finished) return output.target + ": " + error + "; nothing was written";
  // Comes after the closing steps, so the encoder is ended even when there is nothing to put in
  // place.
  if (output.written == 0) return {};
  if (!commitFile(*output.pending, error)) return error;
  return {};
}

}  // namespace corvantix::hosts
