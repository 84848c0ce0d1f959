// Reading JPEG streams back segment by segment, independently of the code under test.
#pragma once

#include <cstdint>
#include <vector>

namespace corvantix {

struct JpegSegment {
  uint8_t marker;
  std::vector<uint8_t> payload;
};

// The segments from the start of image up to and including the start of scan.
inline std::vector<JpegSegment> jpegSegments(const std::vector<uint8_t>& jpeg) {
  std::vector<JpegSegment> segments;
  if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return segments;
  segments.push_back({0xD8, {}});
  std::size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    const uint8_t marker = jpeg[at + 1];
    const std::size_t length = std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
    if (length < 2 || at + 2 + length > jpeg.size()) break;
    segments.push_back({marker, std::vector<uint8_t>(jpeg.begin() + std::ptrdiff_t(at + 4),
                                                     jpeg.begin() + std::ptrdiff_t(at + 2 + length))});
    at += 2 + length;
    if (marker == 0xDA) break;
  }
  return segments;
}

// Position in a zig-zag stream of each coefficient in row-major order, built by walking
// the anti-diagonals.
inline std::vector<int> zigzagPositions() {
  std::vector<int> position(64);
  int index = 0;
  for (int sum = 0; sum < 15; ++sum) {
    for (int i = 0; i <= sum; ++i) {
      const int row = sum % 2 == 0 ? sum - i : i;
      const int column = sum - row;
      if (row < 8 && column < 8) position[std::size_t(row * 8 + column)] = index++;
    }
  }
  return position;
}

}  // namespace corvantix
