#include <vector>

#include "fuzz/entries/FuzzTargets.h"
#include "settings/JpegCodec.h"
#include "settings/ThumbnailSection.h"

namespace corvantix::hosts {

namespace {

constexpr uint8_t kUntouched = 0xA5;

// Decodes into a target filled with a marker and checks that nothing outside the part the
// decoder reports was written, and that what it reports lies inside the target.
void decodeInto(FuzzInput input, int width, int height) {
  std::vector<uint8_t> target(std::size_t(width) * std::size_t(height) * 4, kUntouched);
  const JpegDecodeResult result = decompressJpeg(input.data(), input.size(), Rgba8Pixels{target.data(), width, height});
  fuzzCheck(result.columns >= 0 && result.columns <= width && result.rows >= 0 && result.rows <= height, "jpeg",
            "decoded part reported outside the target");
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* pixel = &target[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
      if (x < result.columns && y < result.rows)
        fuzzCheck(pixel[3] == 255, "jpeg", "a decoded pixel is not opaque");
      else
        fuzzCheck(pixel[0] == kUntouched && pixel[1] == kUntouched && pixel[2] == kUntouched && pixel[3] == kUntouched,
                  "jpeg", "a pixel outside the decoded part was written");
    }
  }
}

}  // namespace

void fuzzJpeg(FuzzInput input) {
  // The thumbnail's own size, and one smaller than any stream so that clipping is exercised.
  decodeInto(input, kThumbnailSide, kThumbnailSide);
  decodeInto(input, 7, 5);
}

void fuzzThumbnailSection(FuzzInput input) {
  const std::vector<uint8_t> bytes(input.begin(), input.end());
  BigEndianReader in = readerOf(bytes);
  const ThumbnailSection section = readThumbnailSection(in, true);
  constexpr const char* name = "thumbnail_section";
  fuzzCheck(
      section.width >= 0 && section.width <= kThumbnailSide && section.height >= 0 && section.height <= kThumbnailSide,
      name, "recorded size outside 0 ... 128");
  fuzzCheck(!section.loaded || (section.pixels.width == section.width && section.pixels.height == section.height &&
                                section.pixels.rgba.size() == std::size_t(section.width) * section.height * 4),
            name, "loaded pixels disagree with the recorded size");
  fuzzCheck(in.position <= in.size, name, "reader moved past the end");
}

}  // namespace corvantix::hosts
