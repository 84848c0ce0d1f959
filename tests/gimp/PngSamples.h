// A PNG file's samples exactly as stored, without the 16-bit scale change the image readers
// make, so that a test sees every bit of a 16-bit sample.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvantix::hosts {

struct PngSamples {
  uint32_t width = 0, height = 0;
  int bitDepth = 0, channels = 0;
  std::vector<uint16_t> samples;  // row after row, channels interleaved
};

// False and a message when the file is not a PNG libpng reads.
bool readPngSamples(const std::string& path, PngSamples& picture, std::string& error);

}  // namespace corvantix::hosts
