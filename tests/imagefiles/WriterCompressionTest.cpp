// The writers compress on several threads: PNG in bands of rows deflated apart and joined into
// one zlib stream, TIFF in strips deflated apart behind a predictor, OpenEXR in OpenEXR's blocks.
// Pictures of many bands and strips, in every compression, must read back exactly through our
// readers and through ImageMagick.
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "ImageFileTestSupport.h"
#include "hosts/imagefiles/ParallelWork.h"

namespace corvantix::hosts {

namespace {

constexpr ImageCompression kCompressions[] = {ImageCompression::none, ImageCompression::fast, ImageCompression::small};

const char* nameOf(ImageCompression compression) {
  return compression == ImageCompression::none ? "none" : compression == ImageCompression::fast ? "fast" : "small";
}

// Rows of three kinds: repeats of the row three above (so that a band's deflate stream refers back
// into the band before it), ramps and noise, and a noisy left edge in every row, so that each of
// PNG's row filters wins somewhere.
EngineDocument bandedDocument(int32_t width, int32_t height, bool colour, int16_t depth, bool alpha) {
  EngineDocument document = makeDocument(width, height, modeOf(colour, depth), alpha);
  const int planes = documentPlanes(document);
  const double full = depth == 32 ? 1.0 : depth == 16 ? 32768.0 : 255.0;
  uint32_t noise = 7;
  const auto next = [&noise] {
    noise = noise * 1103515245u + 12345u;
    return double(noise >> 16 & 0x7fff) / 32767.0;
  };
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      for (int p = 0; p < planes; ++p) {
        double value;
        if (x < 16 || y % 7 == 5)
          value = next();
        else if (y % 7 < 3 && y >= 3)
          value = readDocumentSample(document, x, y - 3, p) / full;
        else
          value = double((x * (p + 1) + y) % 301) / 300.0;
        if (depth == 32) value = value * 3.0 - 1.0;  // beyond 0 ... 1, as HDR light is
        writeDocumentSample(document, x, y, p, depth == 32 ? value : std::floor(value * full));
      }
  return document;
}

// The concatenated IDAT data of a PNG file inflates to exactly `bytes` bytes, Adler-32 checked.
bool idatInflatesTo(const std::vector<uint8_t>& file, size_t bytes) {
  std::vector<uint8_t> stream;
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t length =
        uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 | uint32_t(file[at + 2]) << 8 | uint32_t(file[at + 3]);
    if (std::memcmp(&file[at + 4], "IDAT", 4) == 0)
      stream.insert(stream.end(), file.begin() + long(at + 8), file.begin() + long(at + 8 + length));
    at += 12 + length;
  }
  std::vector<uint8_t> inflated(bytes + 1);
  uLongf size = uLongf(inflated.size());
  return uncompress(inflated.data(), &size, stream.data(), uLong(stream.size())) == Z_OK && size == bytes;
}

class WriterCompression : public ImageFileTest {};

TEST_F(WriterCompression, PngsOfManyBandsReadBackExactly) {
  struct Shape {
    int32_t width, height;
    bool colour;
    int16_t depth;
    bool alpha;
  };
  // About 3.5 and 2.6 megabytes of filtered rows: bands of a megabyte each.
  const Shape shapes[] = {{1024, 1200, true, 8, false}, {640, 520, false, 16, true}};
  for (const Shape& shape : shapes) {
    const EngineDocument written = bandedDocument(shape.width, shape.height, shape.colour, shape.depth, shape.alpha);
    const size_t filteredBytes = size_t(shape.height) * (size_t(documentRowBytes(written)) + 1);
    for (const ImageCompression compression : kCompressions) {
      SCOPED_TRACE(testing::Message() << shape.width << " x " << shape.height << " " << shape.depth << "-bit, "
                                      << nameOf(compression));
      const std::string file = path("banded.png");
      std::string error;
      ASSERT_TRUE(writeImageFile(file, written, error, WriteOptions{ImageFileFormat::unknown, compression})) << error;
      EXPECT_TRUE(idatInflatesTo(fileBytes(file), filteredBytes));
      EngineDocument read;
      ASSERT_TRUE(readImageFile(file, read, error)) << error;
      EXPECT_TRUE(read.pixels == written.pixels);
      if (!haveImageMagick() || compression != ImageCompression::fast) continue;
      const std::vector<uint32_t> seen = magickSamples(file, magickLayout(written), shape.depth);
      ASSERT_EQ(seen.size(), size_t(shape.width) * size_t(shape.height) * size_t(documentPlanes(written)));
      for (size_t i = 0; i < seen.size(); i += 997) {
        const int planes = documentPlanes(written);
        const double host =
            readDocumentSample(written, int32_t(i / size_t(planes) % size_t(shape.width)),
                               int32_t(i / size_t(planes) / size_t(shape.width)), int(i % size_t(planes)));
        ASSERT_EQ(seen[i], shape.depth == 16 ? uint32_t(std::lround(host * 65535.0 / 32768.0)) : uint32_t(host)) << i;
      }
    }
  }
}

// Smaller files for harder compression, and the three kinds of TIFF predictor (bytes, 16-bit
// samples, floats) undone by libtiff and ImageMagick.
TEST_F(WriterCompression, TiffAndExrOfManyStripsReadBackExactly) {
  struct Shape {
    const char* extension;
    bool colour;
    int16_t depth;
    bool alpha;
  };
  const Shape shapes[] = {{".tif", true, 8, false},  {".tif", false, 16, true}, {".tif", true, 32, true},
                          {".exr", true, 32, false}, {".exr", false, 32, true}, {".exr", true, 16, false}};
  for (const Shape& shape : shapes) {
    EngineDocument written = bandedDocument(700, 640, shape.colour, shape.depth, shape.alpha);
    if (std::string(shape.extension) == ".exr") giveExactAlpha(written);
    size_t noneBytes = 0;
    for (const ImageCompression compression : kCompressions) {
      SCOPED_TRACE(testing::Message() << shape.extension << " " << shape.depth << "-bit, " << nameOf(compression));
      const std::string file = path(std::string("strips") + shape.extension);
      std::string error;
      ASSERT_TRUE(writeImageFile(file, written, error, WriteOptions{ImageFileFormat::unknown, compression})) << error;
      const size_t bytes = fileBytes(file).size();
      if (compression == ImageCompression::none)
        noneBytes = bytes;
      else
        EXPECT_LT(bytes, noneBytes * 3 / 4);
      EngineDocument read;
      ASSERT_TRUE(readImageFile(file, read, error)) << error;
      if (std::string(shape.extension) == ".exr") {
        // EXR holds floats: integer samples come back on the scale where full is 1.
        ASSERT_EQ(read.depth, 32);
        const double full = shape.depth == 16 ? 32768.0 : shape.depth == 8 ? 255.0 : 1.0;
        for (int32_t y = 0; y < written.height; y += 13)
          for (int32_t x = 0; x < written.width; x += 7)
            ASSERT_EQ(readDocumentSample(read, x, y, 0), float(readDocumentSample(written, x, y, 0) / full));
        continue;
      }
      EXPECT_TRUE(read.pixels == written.pixels);
      if (!haveImageMagick() || shape.depth == 32) continue;
      const std::vector<uint32_t> seen = magickSamples(file, magickLayout(written), shape.depth);
      ASSERT_EQ(seen.size(), size_t(700 * 640) * size_t(documentPlanes(written)));
      const int planes = documentPlanes(written);
      for (size_t i = 0; i < seen.size(); i += 499) {
        const double host = readDocumentSample(written, int32_t(i / size_t(planes) % 700),
                                               int32_t(i / size_t(planes) / 700), int(i % size_t(planes)));
        ASSERT_EQ(seen[i], shape.depth == 16 ? uint32_t(std::lround(host * 65535.0 / 32768.0)) : uint32_t(host)) << i;
      }
    }
  }
}

// What the writers stream through: pieces made out of order, by pieces of uneven cost, are used
// in order, each once, never more than `ahead` made beyond the one in use; a use that fails
// stops the rest.
TEST(InOrderWork, PiecesAreUsedInOrderNoFurtherAheadThanAllowedAndAFailureStopsTheRest) {
  for (const size_t stopAt : {size_t(1000), size_t(37)}) {
    SCOPED_TRACE(stopAt);
    constexpr size_t kPieces = 120, kAhead = 3;
    std::mutex lock;
    std::vector<size_t> used;
    std::atomic<size_t> made{0}, madeAtMost{0};
    std::atomic<size_t> usedCount{0};
    const bool whole = runInParallelInOrder(
        kPieces, kAhead,
        [&](size_t index) {
          std::this_thread::sleep_for(std::chrono::microseconds(index % 5 * 150));
          const size_t beyond = ++made - usedCount;
          for (size_t seen = madeAtMost; beyond > seen && !madeAtMost.compare_exchange_weak(seen, beyond);) {
          }
        },
        [&](size_t index) {
          const std::lock_guard<std::mutex> held(lock);
          used.push_back(index);
          ++usedCount;
          return index != stopAt;
        });
    EXPECT_EQ(whole, stopAt >= kPieces);
    const size_t expected = std::min(kPieces, stopAt + 1);
    ASSERT_EQ(used.size(), expected);
    for (size_t i = 0; i < used.size(); ++i) ASSERT_EQ(used[i], i);
    // The piece in use and those made past it.
    EXPECT_LE(madeAtMost.load(), kAhead + 1);
    EXPECT_LE(made.load(), expected + kAhead);
  }
}

// A full disk is a failure that says so: for PNG half-way, as it streams, for TIFF at its header.
TEST_F(WriterCompression, AFullDiskFailsTheWriteAndSaysWhy) {
  const EngineDocument written = bandedDocument(1024, 1200, true, 8, false);
  for (const ImageFileFormat format : {ImageFileFormat::png, ImageFileFormat::tiff}) {
    std::string error;
    EXPECT_FALSE(writeImageFile("/dev/full", written, error, WriteOptions{format, ImageCompression::fast}));
    EXPECT_EQ(
        error.rfind(format == ImageFileFormat::png ? "/dev/full: cannot write the PNG (No space" : "/dev/full: cannot",
                    0),
        0u)
        << error;
  }
}

}  // namespace

}  // namespace corvantix::hosts
