// What the frames of an animation are painted over: one picture for every frame, a new
// transparent canvas, the pictures of a folder in the order of their names, or the frames of a
// video decoded by ffmpeg.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hosts/cli/FfmpegProcess.h"
#include "hosts/imagefiles/ImageFiles.h"

namespace corvantix::hosts {

enum class SourceKind { still, canvas, folder, video };

struct AnimateSource {
  SourceKind kind = SourceKind::still;
  std::string path;
  EngineDocument still;  // the picture, or the canvas; a frame is a copy of it
  PictureDetails details;
  std::vector<std::string> pictures;  // a folder's, in order
  VideoStream stream;
  std::unique_ptr<FfmpegProcess> decoder;
  std::string maskPath;
  std::vector<uint8_t> mask;  // read once, for every frame
};

// The frames a clip holds; 0 for a still or a canvas, which give any number.
int32_t clipFrames(const AnimateSource& source);

// Opens what --over names (a folder, a picture by its extension, else a video) or makes the
// canvas of --size at `depth`. False and a message naming the file.
bool openSource(const std::string& over, const std::string& size, int16_t depth, const std::string& maskPath,
                AnimateSource& source, std::string& error);

struct SourceFrame {
  EngineDocument document;
  PictureDetails details;
  std::string error;  // empty when read
};

// Frame `index` (called in order, one at a time, on any thread).
SourceFrame readSourceFrame(AnimateSource& source, int32_t index);

// WIDTHxHEIGHT, each side from 1 to the largest the renderer draws.
bool parsePictureSize(const std::string& text, int32_t& width, int32_t& height);

}  // namespace corvantix::hosts
