// The memory-dots page: one framed picture, rendered afresh, for every filled memory dot.
#pragma once

#include <cstdint>

#include "platform/Files.h"
#include "settings/SettingsHistory.h"

namespace corvantix {

struct PictureSize {
  int32_t width, height;
};

// The filter area scaled so that its longer side is 300 pixels (each side at least 1).
PictureSize dotPictureSize(int32_t filterWidth, int32_t filterHeight);

// Draws dot i's picture into its open file, which it writes, cuts and closes.
using PaintDotPicture = void (*)(int32_t dot, FileHandle file, void* context);

struct DotPictures {
  PictureSize size;
  PaintDotPicture paint;
  void* context;
};

// Writes the page for the dots marked filled, in dot order, captioned "dot N" (N = index + 1).
// False when the page could not be opened.
bool writeMemoryDotsPageWith(const char* pagePath, const bool (&filled)[kMemoryDotCount], const DotPictures& pictures);

}  // namespace corvantix
