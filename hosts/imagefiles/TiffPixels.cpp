/*
 * Fills an already allocated document with a TIFF's pixels, by one of three routes that return an
 * empty string or the reason for failure. Stored samples are read strip by strip or tile by tile,
 * on several threads when more libtiff handles can be opened, and are decoded in place, copied by
 * rows or converted one at a time. Palette images take the same route into a temporary document of
 * indices, which are then looked up in the colour map. The rest goes through libtiff's own RGBA
 * conversion. The routes leave rows in stored order and associated alpha as it is, for the caller
 * to put right.
 */
#include "hosts/imagefiles/TiffPixels.h"

#include <Imath/half.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "hosts/engine/SixteenBitSamples.h"
#include "hosts/imagefiles/ImageCodecs.h"
#include "hosts/imagefiles/ParallelWork.h"

namespace corvantix::hosts {

namespace {

// One stored sample, `bit` bits into `from`, as the document keeps it: the same width (fewer
// than 8 bits as they are, in a byte), or a 32-bit float.
void putSample(const uint8_t* from, size_t bit, const TiffSamples& stored, uint8_t* to) {
  if (stored.bits < 8) {
    // Samples are packed from the high bit down. With 4 bits and the byte 0xA7, the sample at bit
    // 0 is shifted by 4 and gives 0xA, the one at bit 4 by 0 and gives 7.
    const unsigned shift = 8 - stored.bits - unsigned(bit % 8);
    *to = uint8_t((from[bit / 8] >> shift) & ((1u << stored.bits) - 1));
    return;
  }
  from += bit / 8;
  // memcpy is used throughout because a sample's address in the chunk need not be aligned for its
  // type.
  if (stored.bits == 8 || (stored.bits == 32 && stored.format == SAMPLEFORMAT_IEEEFP)) {
    std::memcpy(to, from, size_t(stored.bits / 8));
    return;
  }
  if (stored.bits == 16 && stored.format == SAMPLEFORMAT_UINT) {
    std::memcpy(to, from, sizeof(uint16_t));
    return;
  }
  float value = 0;
  if (stored.bits == 16) {
    uint16_t bits;
    std::memcpy(&bits, from, sizeof bits);
    Imath::half half;
    half.setBits(bits);
    value = float(half);
  } else {
    // The full integer range maps to 0 to 1. The division is done in double, as a float cannot
    // hold every 32-bit integer exactly.
    uint32_t integer;
    std::memcpy(&integer, from, sizeof integer);
    value = float(double(integer) / 4294967295.0);
  }
  std::memcpy(to, &value, sizeof value);
}

struct Chunks {
  bool tiled;
  uint32_t width, height;  // of one strip or tile
  uint64_t bytes;          // the most one holds
};

Chunks chunksOf(TIFF* tiff, uint32_t imageWidth, uint32_t imageHeight) {
  // Strips are as wide as the image, so only tiles replace the width.
  Chunks chunks{TIFFIsTiled(tiff) != 0, imageWidth, imageHeight, 0};
  if (chunks.tiled) {
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &chunks.width);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &chunks.height);
    chunks.bytes = uint64_t(TIFFTileSize64(tiff));
  } else {
    // The default for rows per strip is the largest 32-bit number, meaning one strip for the whole
    // image, so it is clamped to the image height. A stated 0 becomes 1, which keeps the later
    // divisions valid.
    uint32_t rows = imageHeight;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
    chunks.height = std::clamp<uint32_t>(rows, 1, imageHeight);
    chunks.bytes = uint64_t(TIFFStripSize64(tiff));
  }
  return chunks;
}

}  // namespace

// `document` must already have its final size, depth and planes. Errors of `source.tiff` go to
// `source.messages`, and errors of extra handles are merged into it in chunk order.
std::string readStoredTiffSamples(const TiffSource& source, const TiffSamples& stored, EngineDocument& document,
                                  const DocumentLimits& limits) {
  TIFF* tiff = source.tiff;
  const uint32_t width = uint32_t(document.width), height = uint32_t(document.height);
  const Chunks chunks = chunksOf(tiff, width, height);
  const size_t samplesPerChunkPixel = stored.separatePlanes ? 1 : stored.samples;
  // Every row of a strip or tile starts on a byte.
  const uint64_t chunkRowBytes = (uint64_t(chunks.width) * samplesPerChunkPixel * stored.bits + 7) / 8;
  if (chunks.width == 0 || chunks.height == 0 || chunks.bytes < chunkRowBytes * chunks.height)
    return "damaged TIFF (its strips or tiles do not match its size)";
  // A strip or tile is allocated whole, so its size is bounded as the document's is: by the
  // limit, and by what the file can hold (tiles of a small picture may be far larger than it).
  const int64_t fileCanHold = limits.fileBytes > 0 && limits.largestExpansion > 0
                                  ? std::max<int64_t>(int64_t(1) << 20, limits.fileBytes * limits.largestExpansion)
                                  : limits.largestBytes;
  if (int64_t(chunks.bytes) > std::min(std::max<int64_t>(limits.largestBytes, 1 << 20), fileCanHold))
    return "damaged TIFF (a " + std::string(chunks.tiled ? "tile" : "strip") + " of " + std::to_string(chunks.width) +
           " x " + std::to_string(chunks.height) + " pixels, more than the file can hold)";
  const size_t planes = size_t(documentPlanes(document)), sampleBytes = size_t(documentSampleBytes(document));
  const size_t rowBytes = size_t(documentRowBytes(document));
  const uint16_t groups = stored.separatePlanes ? stored.samples : 1;
  // Rounded up, so a partly filled last strip or tile counts: 100 rows in strips of 30 make (100 +
  // 29) / 30 = 4.
  const uint32_t down = (height + chunks.height - 1) / chunks.height,
                 across = (width + chunks.width - 1) / chunks.width;
  const size_t count = size_t(groups) * down * across;
  // Samples stored as the document keeps them, every plane in its place: a row at a time.
  const bool asKept = !stored.separatePlanes && samplesPerChunkPixel == planes &&
                      (stored.bits == 8 || (stored.bits == 16 && stored.format == SAMPLEFORMAT_UINT) ||
                       (stored.bits == 32 && stored.format == SAMPLEFORMAT_IEEEFP));
  // Strips whose rows are the document's rows are decoded in place, through no buffer of their own.
  const bool direct = asKept && !chunks.tiled && chunkRowBytes == rowBytes;
  const size_t chunkBuffer = direct ? 0 : size_t(chunks.bytes);

  struct Reader {
    TIFF* tiff;
    TiffMessages messages;
    std::vector<uint8_t> chunk;
  };
  struct Outcome {
    bool failed = false;
    std::string message;  // libtiff's first error while reading it
  };
  // Reads chunk `index` through `reader` into the document; false when it is short.
  const auto readChunk = [&](size_t index, Reader& reader) {
    // Chunks are numbered across, then down, then by plane. With 3 across and 4 down, index 17 is
    // group 17 / 12 = 1, row 17 / 3 % 4 = 1 and column 17 % 3 = 2.
    const uint16_t group = uint16_t(index / (size_t(down) * across));
    const uint32_t top = uint32_t(index / across % down) * chunks.height,
                   left = uint32_t(index % across) * chunks.width;
    // Chunks at the right and bottom edges reach past the picture, so only the part inside is
    // copied. In a picture 100 wide with tiles of 64, the second tile gives 36 columns.
    const uint32_t rows = std::min(chunks.height, height - top), columns = std::min(chunks.width, width - left);
    if (direct) {
      // The size asked for is that of the rows inside the picture, which keeps libtiff from
      // writing past the document's end in a short last strip.
      const tmsize_t got =
          TIFFReadEncodedStrip(reader.tiff, TIFFComputeStrip(reader.tiff, top, 0),
                               document.pixels.data() + size_t(top) * rowBytes, tmsize_t(size_t(rows) * rowBytes));
      return got >= 0 && uint64_t(got) == uint64_t(rows) * rowBytes;
    }
    const tmsize_t got = chunks.tiled
                             ? TIFFReadEncodedTile(reader.tiff, TIFFComputeTile(reader.tiff, left, top, 0, group),
                                                   reader.chunk.data(), tmsize_t(reader.chunk.size()))
                             : TIFFReadEncodedStrip(reader.tiff, TIFFComputeStrip(reader.tiff, top, group),
                                                    reader.chunk.data(), tmsize_t(reader.chunk.size()));
    // A short last strip holds only its rows.
    if (got < 0 || uint64_t(got) < chunkRowBytes * rows) return false;
    for (uint32_t r = 0; r < rows; ++r) {
      // The step is the chunk's full row, padding included, even where fewer columns are used.
      const uint8_t* from = reader.chunk.data() + size_t(r * chunkRowBytes);
      uint8_t* row = document.pixels.data() + size_t(top + r) * rowBytes;
      if (asKept) {
        std::memcpy(row + size_t(left) * planes * sampleBytes, from, size_t(columns) * planes * sampleBytes);
        continue;
      }
      for (uint32_t c = 0; c < columns; ++c)
        for (size_t s = 0; s < samplesPerChunkPixel; ++s) {
          // A chunk of separate planes holds one plane, named by its group; otherwise the sample's
          // place in the pixel names it. For half floats in RGB, pixel 2's green starts at bit (2
          // * 3 + 1) * 16 = 112 of the row and lands at byte 7 * 4 = 28 of the document's.
          const size_t plane = stored.separatePlanes ? group : s;
          if (plane < planes)
            putSample(from, (size_t(c) * samplesPerChunkPixel + s) * stored.bits, stored,
                      row + (size_t(left + c) * planes + plane) * sampleBytes);
        }
    }
    return true;
  };
  const auto failedAt = [&](size_t index) {
    return "damaged or truncated TIFF at row " + std::to_string(uint32_t(index / across % down) * chunks.height);
  };

  std::vector<Reader> readers;
  // Declared after `readers`, so it closes the handles before their messages are destroyed, on
  // every way out.
  struct CloseReaders {
    std::vector<Reader>& readers;
    ~CloseReaders() {
      for (Reader& reader : readers) TIFFClose(reader.tiff);
    }
  } const closing{readers};
  try {
    // A handle and a strip's buffer for each thread, when there are strips enough to share out
    // and their buffers stay small beside the picture.
    constexpr uint64_t kLargestSharedChunk = uint64_t(16) << 20;
    const size_t threads = std::min(usableProcessors(), count);
    if (threads > 1 && source.openAnother && chunks.bytes <= kLargestSharedChunk) {
      // Each handle keeps the address of its reader's messages. Without the reserve, a growing
      // vector would move the readers and leave those addresses dangling.
      readers.reserve(threads);
      for (size_t i = 0; i < threads; ++i) {
        readers.push_back(Reader{nullptr, {}, std::vector<uint8_t>(chunkBuffer)});
        readers.back().tiff = source.openAnother(readers.back().messages);
        if (!readers.back().tiff) {
          readers.pop_back();
          break;
        }
      }
    }
    // A single extra handle gains nothing, so the caller's own is used, whose errors already go to
    // `source.messages`.
    if (readers.size() < 2) {
      Reader alone{tiff, {}, std::vector<uint8_t>(chunkBuffer)};
      for (size_t index = 0; index < count; ++index)
        if (!readChunk(index, alone)) return failedAt(index);
      return {};
    }
    // Sized beforehand, so each task writes only its own entry and needs no lock for it.
    std::vector<Outcome> outcomes(count);
    std::vector<Reader*> free(readers.size());
    for (size_t i = 0; i < readers.size(); ++i) free[i] = &readers[i];
    std::mutex freeMutex;
    std::atomic<bool> outOfMemory{false};
    runInParallel(count, [&](size_t index) {
      Reader* reader = nullptr;
      {
        const std::lock_guard<std::mutex> lock(freeMutex);
        reader = free.back();
        free.pop_back();
      }
      try {
        // A reader serves many chunks and keeps only the first error, so the old one is cleared or
        // it would be blamed on this chunk.
        reader->messages.first.clear();
        outcomes[index].failed = !readChunk(index, *reader);
        outcomes[index].message = reader->messages.first;
      } catch (const std::bad_alloc&) {
        outcomes[index].failed = outOfMemory = true;
      }
      const std::lock_guard<std::mutex> lock(freeMutex);
      free.push_back(reader);
    });
    if (outOfMemory) return "not enough memory to read the TIFF";
    // As one handle reading them in order would have ended.
    for (size_t index = 0; index < count; ++index) {
      if (source.messages.first.empty()) source.messages.first = outcomes[index].message;
      if (outcomes[index].failed) return failedAt(index);
    }
    return {};
  } catch (const std::bad_alloc&) {
    return "not enough memory to read the TIFF";
  }
}

std::string readTiffPalette(const TiffSource& source, const TiffSamples& stored, EngineDocument& document,
                            const DocumentLimits& limits) {
  TIFF* tiff = source.tiff;
  uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
    return "damaged TIFF (a palette image without its colours)";
  // The indices are read as an 8-bit grey document of the same size, which counts against the
  // limits like any other. Indices of fewer than 8 bits stay unscaled, one to a byte, ready for
  // the lookup.
  EngineDocument indices;
  if (std::string problem = allocateDocument(indices, document.width, document.height, false, 8, false, limits);
      !problem.empty())
    return problem;
  if (std::string problem = readStoredTiffSamples(source, stored, indices, limits); !problem.empty()) return problem;
  const size_t colours = size_t(1) << stored.bits;
  // Old writers stored 8-bit colours; libtiff and ImageMagick know them by no value above 255.
  bool eightBit = true;
  for (size_t i = 0; i < colours; ++i) eightBit = eightBit && red[i] < 256 && green[i] < 256 && blue[i] < 256;
  // 16-bit colours are scaled with rounding: 65535 gives 255, and 32768 gives (8355840 + 32767) /
  // 65535 = 128.
  const auto eight = [eightBit](uint16_t value) {
    return uint8_t(eightBit ? value : (uint32_t(value) * 255u + 32767u) / 65535u);
  };
  for (size_t i = 0; i < indices.pixels.size(); ++i) {
    const uint8_t index = indices.pixels[i];
    uint8_t* to = document.pixels.data() + i * 3;
    to[0] = eight(red[index]);
    to[1] = eight(green[index]);
    to[2] = eight(blue[index]);
  }
  return {};
}

std::string readTiffAsRgba(TIFF* tiff, EngineDocument& document) {
  char message[1024] = "";
  TIFFRGBAImage image;
  if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&image, tiff, 1, message))
    return std::string("the TIFF cannot be read as colour (") + message + ")";
  // The rows in their stored order: the caller turns the picture as its orientation says.
  image.req_orientation = image.orientation;
  std::vector<uint32_t> raster;
  try {
    // The raster takes four bytes a pixel beside the document itself. If it cannot be had, the
    // image must still be ended to free what libtiff set up for it.
    raster.resize(size_t(document.width) * size_t(document.height));
  } catch (const std::bad_alloc&) {
    TIFFRGBAImageEnd(&image);
    return "not enough memory to read the TIFF";
  }
  const int read = TIFFRGBAImageGet(&image, raster.data(), uint32_t(document.width), uint32_t(document.height));
  TIFFRGBAImageEnd(&image);
  if (!read) return "damaged or truncated TIFF";
  const size_t planes = size_t(documentPlanes(document));
  const bool colour = document.colourPlanes == 3;
  for (size_t i = 0; i < raster.size(); ++i) {
    const uint32_t pixel = raster[i];
    // A grey picture has equal red, green and blue here, so red alone is kept. Alpha goes last:
    // byte 1 after grey, byte 3 after RGB.
    uint8_t* to = document.pixels.data() + i * planes;
    to[0] = uint8_t(TIFFGetR(pixel));
    if (colour) {
      to[1] = uint8_t(TIFFGetG(pixel));
      to[2] = uint8_t(TIFFGetB(pixel));
    }
    if (document.transparency) to[planes - 1] = uint8_t(TIFFGetA(pixel));
  }
  return {};
}

}  // namespace corvantix::hosts
