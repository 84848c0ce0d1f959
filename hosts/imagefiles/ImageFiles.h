// Reading and writing image files as engine documents: PNG, TIFF, OpenEXR and JPEG.
//
// Samples keep the document's scale: 8-bit 0..255, 16-bit 0..32768 (a file's 0..65535 is mapped
// onto it and back, rounding to nearest, so 0 and full scale survive exactly; with the file's own
// samples kept, every unchanged one does), 32-bit float as is.
// Colour profiles travel in PNG iCCP, TIFF tag 34675 and JPEG APP2; EXR files carry none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/engine/Engine.h"

namespace corvantix::hosts {

enum class ImageFileFormat { png, tiff, exr, jpeg, unknown };

// The largest document a reader makes. A header is checked against it before anything of the
// image's size is allocated, so a few damaged bytes cannot ask for gigabytes.
struct DocumentLimits {
  int64_t largestSide = 100000;             // the renderer's largest side
  int64_t largestBytes = int64_t(4) << 30;  // of samples: what a desktop holds beside the filter's own memory
  // A decoder's own memory beside the document (a progressive JPEG keeps every coefficient);
  // 0: a quarter of the machine's memory.
  int64_t largestDecoderBytes = 0;
  // The file being read and the most samples its format can decode from a byte of it, so that a
  // damaged header cannot claim more than the file could hold (0: not known).
  int64_t fileBytes = 0;
  int64_t largestExpansion = 0;
};

// By extension, case-insensitive: .png .tif .tiff .exr .jpg .jpeg
ImageFileFormat imageFileFormatFor(const std::string& path);

// An OpenEXR header attribute as the file stores it, kept for a written OpenEXR file.
struct ExrAttribute {
  std::string name, type;
  std::vector<uint8_t> value;
};

struct PngText {
  std::string key, text;
  bool international = false;  // UTF-8 (iTXt), else Latin-1
};

// What a picture says of itself beside its pixels, carried to the written result.
struct PictureMetadata {
  std::vector<uint8_t> exif;  // a TIFF-structured block, as after "Exif\0\0"
  std::vector<uint8_t> iptc;  // IPTC datasets
  std::string xmp;            // the XMP packet
  // PNG text chunks other than those that hold the blocks above.
  std::vector<PngText> pngTexts;
  double dotsPerInchX = 0, dotsPerInchY = 0;  // 0: the file gives no resolution
  bool turnedUpright = false;                 // the reader turned the stored rows
  std::vector<ExrAttribute> exrAttributes;    // those that describe the picture, not its layout
  bool hasDisplayWindow = false;              // OpenEXR's, kept when written as OpenEXR
  int32_t displayWindow[4] = {};              // min x, min y, max x, max y

  bool holdsBlocks() const { return !exif.empty() || !iptc.empty() || !xmp.empty(); }
};

// What a file holds beside its samples, kept from reading a picture to writing its result.
struct PictureDetails {
  // Where the picture's first pixel lies: an OpenEXR data window's corner; 0, 0 elsewhere.
  int32_t originX = 0, originY = 0;
  PictureMetadata metadata;
  // What the reader changed to make a document of the file, in the user's words ("16-bit
  // float samples read as 32-bit float"); written out as notes, never as failures.
  std::vector<std::string> notes;
  // A 16-bit picture's samples as the file held them (0..65535), laid out as the document's.
  std::vector<uint16_t> fileSamples16;
};

// Reads the file into a document (imageMode/depth/colourPlanes/transparency/pixels/iccProfile set;
// no mask), turned upright as its orientation tag says. On failure returns false and an error
// text that names the file and the problem; a document beyond the limits is refused with its
// size and the limit.
bool readImageFile(const std::string& path, EngineDocument& document, std::string& error,
                   const DocumentLimits& limits = {}, PictureDetails* details = nullptr);

// Empty when a file of the format can hold samples of this depth with or without
// transparency; otherwise why not, with the formats that can. Asked before the work.
std::string formatHoldProblem(ImageFileFormat format, int16_t depth, bool transparency);

// Empty when a file of the format can hold a picture of this size (JPEG: 65,500 pixels a side);
// otherwise why not. Asked before the work.
std::string formatSizeProblem(ImageFileFormat format, int64_t width, int64_t height);

// The depth a new picture for a file of this format is drawn at: 32 (float) for OpenEXR,
// which holds light beyond white, 8 for the others.
int16_t naturalDepth(ImageFileFormat format);

// How many pictures the file holds: the pages of a TIFF; 1 for every other file. Readers take
// the first.
int32_t imageFilePageCount(const std::string& path);

// Reads an 8-bit grey image as a selection mask of the given size (255 selected).
bool readMaskFile(const std::string& path, int32_t width, int32_t height, std::vector<uint8_t>& mask,
                  std::string& error, const DocumentLimits& limits = {});

// How hard a writer compresses: PNG, TIFF and OpenEXR store, compress fast (the default) or
// compress small; JPEG's quality is its own.
enum class ImageCompression { none, fast, small };

constexpr int32_t kDefaultJpegQuality = 95;

struct WriteOptions {
  // Which format when the path has no extension (an unnamed file as /proc/self/fd/N).
  ImageFileFormat format = ImageFileFormat::unknown;
  ImageCompression compression = ImageCompression::fast;
  int32_t originX = 0, originY = 0;  // kept where the format holds it (OpenEXR)
  // Asked between rows, from any of the writer's threads: true stops the writer, which then
  // fails with kWriteCancelled and leaves the file unfinished for the caller to discard.
  bool (*cancelled)() = nullptr;
  // A 16-bit document's samples as its input file held them (PictureDetails::fileSamples16):
  // where the document still holds what such a sample was read as, it is written back as it was.
  const std::vector<uint16_t>* fileSamples16 = nullptr;
  // What the picture read said of itself, written where the format holds it.
  const PictureMetadata* metadata = nullptr;
  int32_t jpegQuality = kDefaultJpegQuality;  // 1..100
};

constexpr const char kWriteCancelled[] = "writing was cancelled";

// Writes the document to exactly this path in the format of its extension (the caller writes to
// a temporary name and renames), upright. JPEG holds 8-bit samples without transparency only:
// other documents are refused with an error that says so.
bool writeImageFile(const std::string& path, const EngineDocument& document, std::string& error,
                    const WriteOptions& options = {});

}  // namespace corvantix::hosts
