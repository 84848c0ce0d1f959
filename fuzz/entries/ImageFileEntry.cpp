#include <string>

#include "fuzz/entries/FuzzTargets.h"
#include "fuzz/entries/MemoryFile.h"
#include "hosts/imagefiles/ImageFiles.h"

namespace {

constexpr const char* kName = "image file";
constexpr int32_t kMaskSide = 16;

}  // namespace

// The readers pick the format from the content, so the four image targets share this entry and
// differ in their seeds. Each input is read as a document and as a selection mask.
void fuzzImageFile(FuzzInput input) {
  const MemoryFile file(input, kName);
  const std::string path = file.path();

  EngineDocument document;
  std::string error;
  if (readImageFile(path, document, error)) {
    fuzzCheck(document.width > 0 && document.height > 0, kName, "a document without pixels was accepted");
    fuzzCheck(document.pixels.size() == std::size_t(documentRowBytes(document)) * std::size_t(document.height), kName,
              "the pixels do not fill the document");
  } else {
    fuzzCheck(error.find(path) != std::string::npos, kName, "a refusal does not name the file");
  }

  std::vector<uint8_t> mask;
  error.clear();
  if (readMaskFile(path, kMaskSide, kMaskSide, mask, error))
    fuzzCheck(mask.size() == std::size_t(kMaskSide) * kMaskSide, kName, "the mask does not fill its size");
  else
    fuzzCheck(error.find(path) != std::string::npos, kName, "a mask refusal does not name the file");
}
