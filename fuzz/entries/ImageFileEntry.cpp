#include <string>

#include "fuzz/entries/FuzzTargets.h"
#include "fuzz/entries/MemoryFile.h"
#include "hosts/imagefiles/ImageFiles.h"

namespace corvantix::hosts {

namespace {

constexpr const char* kName = "image file";
constexpr int32_t kMaskSide = 16;
// Small enough that a header which lies about its size costs the fuzzer nothing.
constexpr DocumentLimits kFuzzLimits{4096, 64 << 20};

}  // namespace

// The readers pick the format from the content, so the four image targets share this entry and
// differ in their seeds. Each input is read as a document and as a selection mask.
void fuzzImageFile(FuzzInput input) {
  const MemoryFile file(input, kName);
  const std::string path = file.path();

  EngineDocument document;
  PictureDetails details;  // the metadata too, read as a picture's is for its result
  std::string error;
  if (readImageFile(path, document, error, kFuzzLimits, &details)) {
    fuzzCheck(document.width > 0 && document.height > 0, kName, "a document without pixels was accepted");
    fuzzCheck(document.pixels.size() == std::size_t(documentRowBytes(document)) * std::size_t(document.height), kName,
              "the pixels do not fill the document");
    fuzzCheck(document.width <= kFuzzLimits.largestSide && document.height <= kFuzzLimits.largestSide &&
                  int64_t(document.pixels.size()) <= kFuzzLimits.largestBytes,
              kName, "a document beyond the limits was accepted");
  } else {
    fuzzCheck(error.find(path) != std::string::npos, kName, "a refusal does not name the file");
  }

  std::vector<uint8_t> mask;
  error.clear();
  if (readMaskFile(path, kMaskSide, kMaskSide, mask, error, kFuzzLimits))
    fuzzCheck(mask.size() == std::size_t(kMaskSide) * kMaskSide, kName, "the mask does not fill its size");
  else
    fuzzCheck(error.find(path) != std::string::npos, kName, "a mask refusal does not name the file");
}

}  // namespace corvantix::hosts
