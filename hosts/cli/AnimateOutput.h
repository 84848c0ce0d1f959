// Where the frames of an animation go: numbered pictures, an animated PNG, or a video through
// ffmpeg. Each frame is whole or absent; what is finished stays when the run is cut short.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hosts/cli/ApngFile.h"
#include "hosts/cli/FfmpegProcess.h"
#include "hosts/cli/PendingFile.h"

namespace corvantix::hosts {

enum class OutputKind { numbered, apng, video };

struct AnimateOutput {
  OutputKind kind = OutputKind::numbered;
  std::string target;          // the pattern, the animated PNG or the video
  std::string prefix, suffix;  // of a pattern, around the number
  int width = 0;               // of a pattern's number, padded with zeros
  ImageCompression compression = ImageCompression::fast;
  double framesPerSecond = 24;
  int32_t frames = 0;
  std::vector<std::string> videoOptions;
  int32_t written = 0;
  std::unique_ptr<PendingFile> pending;  // the animated PNG or the video until it is whole
  std::unique_ptr<ApngFile> apng;
  std::unique_ptr<FfmpegProcess> encoder;
};

// The output of `out` (a pattern with %d or %0Nd, else an animated .png) or of `video`. False
// and a message when it cannot be one: no such format, two numbers in a pattern, a format that
// cannot hold the frames' depth.
bool planOutput(const std::string& out, const std::string& video, const std::vector<std::string>& videoOptions,
                AnimateOutput& output, std::string& error);

// Empty when frames of this depth and transparency fit the output.
std::string outputHoldProblem(const AnimateOutput& output, int16_t depth, bool transparency);

// The name of a numbered picture.
std::string framePath(const AnimateOutput& output, int32_t frame);

// Writes the frame (in order, one at a time, on any thread). Empty when written.
std::string writeFrame(AnimateOutput& output, const EngineDocument& frame, const PictureDetails& details,
                       int32_t index);

// Ends the animated PNG or the video with the frames written and puts it in place; with none
// written, nothing is put in place. Empty, or the problem.
std::string finishOutput(AnimateOutput& output);

}  // namespace corvantix::hosts
