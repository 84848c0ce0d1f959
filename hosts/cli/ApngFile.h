// Animated PNG files, written frame by frame: libpng writes no animation chunks, so the header,
// acTL, fcTL and fdAT chunks are written here around image data deflated with zlib (on all
// processors, as PNG pictures are). Every frame is whole and replaces the one before.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "hosts/engine/Engine.h"
#include "hosts/imagefiles/ImageFiles.h"

namespace corvantix::hosts {

struct ApngFile {
  std::FILE* file = nullptr;
  EngineDocument shape;   // size, depth and planes of every frame; no pixels
  uint32_t sequence = 0;  // of the fcTL and fdAT chunks
  uint32_t framesWritten = 0;
  uint16_t delayNumerator = 1, delayDenominator = 24;
  ImageCompression compression = ImageCompression::fast;

  ApngFile() = default;
  ~ApngFile();
  ApngFile(const ApngFile&) = delete;
  ApngFile& operator=(const ApngFile&) = delete;
};

// Opens the file at `path` for frames shaped like `first` (8 or 16 bits, grey or colour, with or
// without alpha; its colour profile goes into the file), `frames` of them at `framesPerSecond`,
// looping forever. False and a message.
bool startApng(const std::string& path, const EngineDocument& first, uint32_t frames, double framesPerSecond,
               ImageCompression compression, ApngFile& apng, std::string& error);

// The next frame, of the first frame's shape.
bool addApngFrame(ApngFile& apng, const EngineDocument& frame, std::string& error);

// Ends the file with the frames written so far, the count in its header made to agree.
bool finishApng(ApngFile& apng, std::string& error);

}  // namespace corvantix::hosts
