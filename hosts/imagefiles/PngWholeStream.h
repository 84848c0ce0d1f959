// A plain PNG's image data decoded in one pass by libdeflate, which inflates a whole zlib stream
// two to three times faster than zlib can. libpng still reads everything else in the file (header,
// profile, texts before and after the image data), from the file with its IDAT chunks spliced
// out for one that holds an empty stream. Any file this decoder does not take, or any fault it
// meets, goes back to libpng whole, so that every PNG decodes to libpng's bytes and fails with
// libpng's words.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace corvantix::hosts {

// Where a file's IDAT chunks lie: [begin, end) of the file, one unbroken run.
struct PngImageDataRun {
  long begin = 0, end = 0;
  long fileSize = 0;
};

// The run when the file is one the decoder takes: grey, grey and alpha, RGB or RGBA at 8 or 16
// bits, not interlaced, without tRNS, its IDAT chunks together, and their data no more than a
// quarter of the picture (the whole of a 16-bit one) and 32 MiB. false otherwise. Leaves the
// file at its start.
bool findPlainPngImageData(FILE* file, PngImageDataRun& run);

// What libpng reads in place of the run: one IDAT chunk with an empty zlib stream.
constexpr uint8_t kEmptyImageDataChunk[20] = {0,    0,    0,    8,    'I',  'D',  'A',  'T',  0x78, 0x9C,
                                              0x03, 0x00, 0x00, 0x00, 0x00, 0x01, 0x48, 0x06, 0x89, 0xD2};

// Reads the run and decodes it into `pixels`: `height` rows `rowBytes` apart, 16-bit samples in
// the machine's order. `pixels` holds the picture's bytes on entry and may grow by `height`
// bytes on the way (its capacity should allow it); it holds the picture's bytes again on return.
// false on any fault: a bad CRC, a stream that is damaged, too short or too long, an unknown
// filter, or no memory; the pixels are then undefined.
bool decodePngImageData(FILE* file, const PngImageDataRun& run, uint32_t height, size_t rowBytes, int32_t pixelBytes,
                        bool sixteenBit, std::vector<uint8_t>& pixels);

}  // namespace corvantix::hosts
