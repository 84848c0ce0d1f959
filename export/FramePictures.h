// The four pictures that frame every catalog picture of 88 × 88: a thin line around it and a
// soft shadow to the lower right.
#pragma once

#include <string>

#include "export/GifEncoder.h"

namespace corvantix {

struct FramePiece {
  const char* name;                  // the file's stem; the extension is ".gif"
  int32_t left, top, width, height;  // the piece's place in the framed picture
};

// top.gif 94 × 2, left.gif 3 × 88, right.gif 3 × 88, bottom.gif 94 × 5.
constexpr FramePiece kFramePieces[] = {
    {"top", 0, 0, 94, 2},
    {"left", 0, 2, 3, 88},
    {"right", 91, 2, 3, 88},
    {"bottom", 0, 90, 94, 5},
};

GifPicture framePiecePicture(const FramePiece& piece);

// Writes the four pieces into the folder (ending with "/"), never through a link. Empty, or
// the first piece that could not be written and why.
std::string writeFramePictures(const std::string& folder);

}  // namespace corvantix
