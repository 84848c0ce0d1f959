// The formats behind ImageFiles.h. Each reader and writer returns an empty text on success and
// otherwise the problem; the caller puts the file's name in front.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/engine/Engine.h"
#include "hosts/engine/SixteenBitSamples.h"
#include "hosts/imagefiles/ImageFiles.h"

namespace corvantix::hosts {

std::string readPngFile(const std::string& path, EngineDocument& document, const DocumentLimits& limits,
                        PictureDetails& details);
std::string readTiffFile(const std::string& path, EngineDocument& document, const DocumentLimits& limits,
                         PictureDetails& details);
std::string readExrFile(const std::string& path, EngineDocument& document, const DocumentLimits& limits,
                        PictureDetails& details);
std::string readJpegFile(const std::string& path, EngineDocument& document, const DocumentLimits& limits,
                         PictureDetails& details);
// The pages (directories) of a TIFF; 1 when it cannot be read.
int32_t countTiffPages(const std::string& path);

std::string writePngFile(const std::string& path, const EngineDocument& document, const WriteOptions& options);
std::string writeTiffFile(const std::string& path, const EngineDocument& document, const WriteOptions& options);
std::string writeExrFile(const std::string& path, const EngineDocument& document, const WriteOptions& options);
std::string writeJpegFile(const std::string& path, const EngineDocument& document, const WriteOptions& options);

// What a writer's row function reads: the document, and the input file's own 16-bit samples
// when they were kept (null otherwise).
struct RowsOfDocument {
  const EngineDocument* document;
  const uint16_t* fileSamples16;
};
RowsOfDocument rowsOfDocument(const EngineDocument& document, const WriteOptions& options);
// A 16-bit document row's samples as the file gets them, in the machine's byte order.
void fileSamplesOfRow16(const RowsOfDocument& rows, uint32_t y, uint8_t* to);

// Whether the writer is to stop now.
inline bool writeCancelled(const WriteOptions& options) { return options.cancelled && options.cancelled(); }

// Empty when both sides are within the limit, otherwise the reason, with the size and the limit.
std::string documentSideProblem(int64_t width, int64_t height, const DocumentLimits& limits);

// Empty when a document of this shape is within the limits, otherwise the reason, with the
// size and the limit it passes. Readers ask before their library allocates by the header.
std::string documentSizeProblem(int64_t width, int64_t height, int planes, int16_t depth, const DocumentLimits& limits);

// A document of this shape with every sample 0, or the reason there can be none (beyond the
// limits, or not enough memory); its pixels have room for `spareBytes` more.
std::string allocateDocument(EngineDocument& document, int64_t width, int64_t height, bool colour, int16_t depth,
                             bool transparency, const DocumentLimits& limits, size_t spareBytes = 0);

}  // namespace corvantix::hosts
