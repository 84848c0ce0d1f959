// Shared helpers of the image-file tests: a scratch folder, ImageMagick as an independent
// reader and writer, sample patterns and a small colour profile.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hosts/imagefiles/ImageFiles.h"

namespace corvantix::hosts {

class ImageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = std::filesystem::temp_directory_path() /
             ("corvantix-imagefiles-" + std::to_string(::getpid()) + "-" + test->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string path(const std::string& name) const { return (folder / name).string(); }
  std::filesystem::path folder;
};

// Runs a shell command; its standard output, and whether it exited with 0.
inline bool runCommand(const std::string& command, std::string& output) {
  output.clear();
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return false;
  char buffer[65536];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  return ::pclose(pipe) == 0;
}

// The corvantix program, built beside the plug-in the tests are given.
inline std::string corvantixProgram() {
  const char* plugin = std::getenv("CORVANTIX_PLUGIN");
  return (std::filesystem::path(plugin ? plugin : "").parent_path() / "corvantix").string();
}

inline bool haveImageMagick() {
  std::string output;
  return runCommand("convert -version", output) && output.find("ImageMagick") != std::string::npos &&
         runCommand("identify -version", output);
}

#define REQUIRE_IMAGEMAGICK() \
  if (!haveImageMagick()) GTEST_SKIP() << "ImageMagick's convert and identify are not installed"

// ImageMagick's reading of a file as raw big-endian samples ("gray", "graya", "rgb" or "rgba").
inline std::vector<uint32_t> magickSamples(const std::string& file, const std::string& layout, int depth) {
  std::string bytes;
  if (!runCommand("convert '" + file + "' -endian MSB -depth " + std::to_string(depth) + " " + layout + ":-", bytes))
    return {};
  std::vector<uint32_t> samples;
  const size_t step = size_t(depth) / 8;
  for (size_t i = 0; i + step <= bytes.size(); i += step) {
    uint32_t value = 0;
    for (size_t b = 0; b < step; ++b) value = value << 8 | uint8_t(bytes[i + b]);
    samples.push_back(value);
  }
  return samples;
}

inline std::string magickLayout(const EngineDocument& document) {
  return std::string(document.colourPlanes == 3 ? "rgb" : "gray") + (document.transparency ? "a" : "");
}

inline std::vector<uint8_t> fileBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& file, const std::vector<uint8_t>& bytes) {
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline int16_t modeOf(bool colour, int16_t depth) {
  if (depth == 16) return colour ? kPiModeRgb48 : kPiModeGray16;
  if (depth == 32) return colour ? kPiModeRgb96 : kPiModeGray32;
  return colour ? kPiModeRgb : kPiModeGrayScale;
}

// Distinct samples that reach 0 and full scale (and, for floats, beyond 0..1).
inline EngineDocument patternDocument(int32_t width, int32_t height, bool colour, int16_t depth, bool alpha) {
  EngineDocument document = makeDocument(width, height, modeOf(colour, depth), alpha);
  const int planes = documentPlanes(document);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      for (int plane = 0; plane < planes; ++plane) {
        const int64_t step = int64_t(x) * 37 + int64_t(y) * 101 + plane * 53;
        double value = depth == 32   ? double(step % 1000) / 400.0 - 0.5
                       : depth == 16 ? double(step * 97 % 32769)
                                     : double(step % 256);
        if (x == 1 && y == 0) value = depth == 32 ? 1.0 : depth == 16 ? 32768 : 255;
        writeDocumentSample(document, x, y, plane, value);
      }
  return document;
}

// Alpha of powers of two from 1/8 to 1: OpenEXR stores colour multiplied by alpha, and these
// make the multiplication and the division on reading exact.
inline void giveExactAlpha(EngineDocument& document) {
  if (!document.transparency || document.depth != 32) return;
  const int alphaPlane = documentPlanes(document) - 1;
  for (int32_t y = 0; y < document.height; ++y)
    for (int32_t x = 0; x < document.width; ++x)
      writeDocumentSample(document, x, y, alphaPlane, 1.0 / double(1 << ((x + 2 * y) % 4)));
}

// A small but well-formed ICC profile (header, one copyright tag) of the given colour space.
// The text does not compress away: libpng refuses an iCCP chunk of only a few bytes.
inline std::vector<uint8_t> testProfile(const char (&space)[5]) {
  constexpr size_t kTextBytes = 256;
  std::vector<uint8_t> profile(144 + 8 + kTextBytes, 0);
  auto put32 = [&](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) profile[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
  };
  auto putCode = [&](size_t at, const char* code) { std::copy(code, code + 4, profile.begin() + ptrdiff_t(at)); };
  put32(0, uint32_t(profile.size()));
  put32(8, 0x02100000);
  putCode(12, "mntr");
  putCode(16, space);
  putCode(20, "XYZ ");
  putCode(36, "acsp");
  put32(68, 0x0000F6D6);  // the D50 illuminant
  put32(72, 0x00010000);
  put32(76, 0x0000D32D);
  put32(128, 1);
  putCode(132, "cprt");
  put32(136, 144);
  put32(140, uint32_t(8 + kTextBytes));
  putCode(144, "text");
  uint32_t state = 12345;
  for (size_t i = 0; i + 1 < kTextBytes; ++i) {
    state = state * 1103515245u + 12345u;
    profile[152 + i] = uint8_t('!' + (state >> 16) % 90);
  }
  return profile;
}

}  // namespace corvantix::hosts
