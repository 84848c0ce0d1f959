// The PNG files of resources/pictures/ as built into the library (the build generates the
// definition from the files' names, "bitmap-239.png" and the like).
#pragma once

#include <cstdint>
#include <span>

namespace corvantix {

enum class PictureKind : uint8_t { bitmap, icon, cursor };

struct EmbeddedPicture {
  PictureKind kind;
  int32_t id;
  std::span<const uint8_t> png;
};

std::span<const EmbeddedPicture> embeddedPictures();

}  // namespace corvantix
