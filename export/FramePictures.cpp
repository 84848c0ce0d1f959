/*
 * Computes the frame's pixels from one function over the coordinates of the whole framed picture;
 * a piece is a rectangular window onto that function. Neighbouring pieces therefore join without a
 * seam as long as kFramePieces and the constants here agree. Each piece is rendered, encoded as a
 * GIF and written in turn, and the first failure ends the run with the earlier pieces left on
 * disk.
 */
#include "export/FramePictures.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "platform/Files.h"

namespace corvantix {

namespace {

// The framed picture: 88 × 88 at (3, 2), the line one pixel outside it, the shadow two
// pixels below and to the right of the line.
constexpr int32_t kPictureLeft = 3, kPictureTop = 2, kPictureSide = 88;
// The line runs from column 2 to 91 and from row 1 to 90, so the shadow ends at column 93 and row
// 92, and rows 93 and 94 of the bottom piece stay page coloured.
constexpr int32_t kLineLeft = kPictureLeft - 1, kLineTop = kPictureTop - 1;
constexpr int32_t kLineRight = kPictureLeft + kPictureSide, kLineBottom = kPictureTop + kPictureSide;
constexpr int32_t kShadowOffset = 2;

// The values index kFramePalette, so both must keep the same order.
enum FrameColour : uint8_t { kPage, kLine, kShadowDeep, kShadowSoft, kShadowFaint };

// Constant data, not a vector: a static initialiser that allocates would throw while the host
// loads the plug-in, where nothing can catch it.
constexpr GifColour kFramePalette[] = {
    {0xff, 0xff, 0xff}, {0x50, 0x50, 0x50}, {0x9c, 0x9c, 0x9c}, {0xc8, 0xc8, 0xc8}, {0xe6, 0xe6, 0xe6},
};

uint8_t framePixel(int32_t x, int32_t y) {
  const bool onLineColumns = x >= kLineLeft && x <= kLineRight;
  const bool onLineRows = y >= kLineTop && y <= kLineBottom;
  if (onLineColumns && onLineRows && (x == kLineLeft || x == kLineRight || y == kLineTop || y == kLineBottom))
    return kLine;
  if (onLineColumns && onLineRows) return kPage;  // the picture itself
  const int32_t beyondRight = x - kLineRight, beyondBottom = y - kLineBottom;
  const bool inShadow = x >= kLineLeft + kShadowOffset && y >= kLineTop + kShadowOffset &&
                        beyondRight <= kShadowOffset && beyondBottom <= kShadowOffset;
  if (!inShadow) return kPage;
  // Distances to the right and below add up, which fades the corner: (92, 50) has depth 1 and is
  // deep, (93, 50) has 2 and is soft, (93, 92) has 4 and is faint.
  const int32_t depth = std::max(beyondRight, 0) + std::max(beyondBottom, 0);
  return depth <= 1 ? kShadowDeep : depth == 2 ? kShadowSoft : kShadowFaint;
}

}  // namespace

GifPicture framePiecePicture(const FramePiece& piece) {
  GifPicture picture{piece.width, piece.height, {std::begin(kFramePalette), std::end(kFramePalette)}, {}};
  picture.pixels.reserve(std::size_t(piece.width) * std::size_t(piece.height));
  for (int32_t y = 0; y < piece.height; ++y)
    for (int32_t x = 0; x < piece.width; ++x) picture.pixels.push_back(framePixel(piece.left + x, piece.top + y));
  return picture;
}

std::string writeFramePictures(const std::string& folder) {
  for (const FramePiece& piece : kFramePieces) {
    const std::string path = folder + piece.name + ".gif";
    FileHandle file;
    if (!openFileForWriting(path.c_str(), LinkPolicy::refuse, file))
      return path + ": " + refusedFileProblem(path.c_str(), errno);
    const std::vector<uint8_t> bytes = encodeGif(framePiecePicture(piece));
    // Cutting at the position removes the tail of a longer file that was there before.
    const bool written = writeToFile(file, bytes.data(), bytes.size()) && truncateFileAtPosition(file);
    // The error text is taken before closeFile, which could change errno.
    std::string problem = written ? "" : path + ": " + std::strerror(errno);
    closeFile(file);
    if (!problem.empty()) return problem;
  }
  return {};
}

}  // namespace corvantix
