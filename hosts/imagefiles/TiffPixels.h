// A TIFF's pixels into a document, once its layout is known: samples as they are stored (in
// strips or tiles, contiguous or one plane after another), a palette's indices through its
// colours, or through libtiff's own RGBA reading for what it turns into 8-bit colour as
// other readers do (1 to 4-bit grey, white as zero, JPEG-compressed YCbCr).
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <functional>
#include <string>

#include "hosts/engine/Engine.h"
#include "hosts/imagefiles/ImageFiles.h"

namespace corvantix::hosts {

struct TiffMessages {
  std::string first;  // the first error: the later ones tend to follow from it
};

// An open TIFF at the directory being read, the errors libtiff reports on it, and a way to open
// the same file at that directory once more (null when it cannot), so that strips or tiles can
// be decoded on several threads, each through a handle of its own.
struct TiffSource {
  TIFF* tiff;
  TiffMessages& messages;
  std::function<TIFF*(TiffMessages& messages)> openAnother;
};

// How the file stores its samples; the document is made for them already.
struct TiffSamples {
  uint16_t bits = 8;
  uint16_t format = SAMPLEFORMAT_UINT;
  uint16_t samples = 1;
  bool separatePlanes = false;
};

// Fills the document (of the file's size and planes, any depth) from the stored samples: 8 and
// 16-bit integers keep their depth (16-bit onto the document's scale), 32-bit floats are kept,
// 16-bit floats and 32-bit integers become 32-bit floats, 1 to 4-bit ones go into a byte as
// they are. Empty, or the problem; an error libtiff reported on the way is in the source's
// messages, as though every strip had been read through its handle in order.
std::string readStoredTiffSamples(const TiffSource& source, const TiffSamples& stored, EngineDocument& document,
                                  const DocumentLimits& limits);

// Fills an 8-bit RGB document from a palette image of 1 to 8-bit indices, its 16-bit colours
// rounded to 8 bits.
std::string readTiffPalette(const TiffSource& source, const TiffSamples& stored, EngineDocument& document,
                            const DocumentLimits& limits);

// Fills an 8-bit document of the file's size, grey or RGB, with or without alpha, through
// libtiff's RGBA reading, in the order the rows are stored. Alpha arrives premultiplied.
std::string readTiffAsRgba(TIFF* tiff, EngineDocument& document);

}  // namespace corvantix::hosts
