// The command line of `corvantix animate`: keyframes, the frames, what they are painted over and
// where they go.
#pragma once

#include <string>
#include <vector>

#include "hosts/imagefiles/ImageFiles.h"
#include "hosts/parameters/KeyframeMotion.h"

namespace corvantix::hosts {

struct AnimateOptions {
  bool help = false;
  std::string pluginPath;
  std::vector<std::string> keyframes;     // as given: FILE or assignments, with an optional @FRAME
  std::string out;                        // numbered pictures (a %d in the name) or an animated PNG; empty with --video
  std::string video;                      // --video: written through ffmpeg
  std::vector<std::string> videoOptions;  // after "--": handed to ffmpeg before the output
  int32_t frames = 0;                     // 0: as many as the clip has
  std::string over;                       // a picture, a folder of numbered pictures or a video
  std::string size;                       // --size WIDTHxHEIGHT: a transparent canvas
  std::string maskPath;
  std::vector<std::string> assignments;  // --set, over every keyframe
  Easing easing = Easing::linear;
  double framesPerSecond = 24;
  int16_t depth = 0;  // --depth, over a canvas; 0: as the output's format draws a new picture
  ImageCompression compression = ImageCompression::fast;
};

// Whether the command line's command is animate (so that its own options are read).
bool isAnimateCommand(const std::vector<std::string>& arguments);

// False and a message when the arguments do not make an animate command line.
bool parseAnimateOptions(const std::vector<std::string>& arguments, AnimateOptions& out, std::string& error);

}  // namespace corvantix::hosts
