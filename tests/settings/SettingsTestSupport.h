// Shared fixtures of the settings tests: a private cache folder per test, byte builders
// and 128 × 128 thumbnails.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/ImageBuffer.h"
#include "image/PixelAccess.h"
#include "settings/SettingsDefaults.h"
#include "settings/SettingsRecord.h"

namespace corvantix {

// Going through uint32_t gives negative numbers their two's complement bytes: -1 becomes FF FF FF
// FF and 40 becomes 00 00 00 28.
inline std::vector<uint8_t> bigEndian(std::initializer_list<int32_t> values) {
  std::vector<uint8_t> bytes;
  for (int32_t v : values) {
    const auto u = uint32_t(v);
    bytes.insert(bytes.end(), {uint8_t(u >> 24), uint8_t(u >> 16), uint8_t(u >> 8), uint8_t(u)});
  }
  return bytes;
}

// The two vectors must be different objects, as insert may not take its range from the vector it
// grows.
inline void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// The index counts integers, not bytes. Nothing checks the range, so tests compare the size first.
inline int32_t intAt(const std::vector<uint8_t>& bytes, std::size_t index) {
  const uint8_t* b = bytes.data() + 4 * index;
  return int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]));
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
inline std::vector<uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The parent folder must exist already; a failed open is not reported.
inline void writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline SettingsRecord defaultSettings() {
  // Zeroed first, so that prepareSettings starts from the same contents each time.
  SettingsRecord settings{};
  prepareSettings(settings);
  return settings;
}

// Each test gets its own folder and points the plug-in's cache there.
class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An array and not a string literal, since mkdtemp writes the final name over the X's.
    char pattern[] = "/tmp/corvantix-settings-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    setenv("XDG_CACHE_HOME", folder.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::string path(const std::string& name) const { return folder + "/" + name; }
  // Just builds the name. The corvantix folder appears once the code under test, or a test itself,
  // has created it.
  std::string cachePath(const std::string& name) const { return folder + "/corvantix/" + name; }

  std::string folder;
};

// A 128 × 128 8-bit picture that varies smoothly: red with x, green with y, blue constant.
inline void paintGradient(ImageBuffer& image) {
  for (int32_t y = 0; y < image.height[0]; ++y)
    for (int32_t x = 0; x < image.width[0]; ++x) writeRaw8(image, 0, x, y, 40 + x, 200 - y, 90, 255);
}

// Owns its buffer and destroys it at the end of the scope; copying is deleted because two owners
// would destroy it twice.
struct OwnedBuffer {
  ImageBuffer* buffer;
  OwnedBuffer(int32_t width, int32_t height, PixelType type = kPixelRGBA8)
      : buffer(newImageBuffer(width, height, type)) {}
  ~OwnedBuffer() { destroyImageBuffer(buffer); }
  OwnedBuffer(const OwnedBuffer&) = delete;
  OwnedBuffer& operator=(const OwnedBuffer&) = delete;
  ImageBuffer& operator*() const { return *buffer; }
};

}  // namespace corvantix
