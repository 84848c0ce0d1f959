// Documents beyond the readers' limits are refused from the header, before their pixels exist.
#include <algorithm>

#include "ImageFileTestSupport.h"

namespace corvantix::hosts {

namespace {

class DocumentLimitsTest : public ImageFileTest {};

struct Format {
  const char* extension;
  bool colour;
  int16_t depth;
};

// One shape per reader; bytes per pixel from the shape, not from the code under test.
constexpr Format kFormats[] = {{".png", true, 16}, {".tif", false, 8}, {".exr", true, 32}, {".jpg", true, 8}};

int64_t pixelBytes(const Format& format) { return (format.colour ? 3 : 1) * format.depth / 8; }

bool readWithin(const std::string& file, const DocumentLimits& limits, std::string& error) {
  EngineDocument document;
  return readImageFile(file, document, error, limits);
}

TEST_F(DocumentLimitsTest, EveryReaderAcceptsTheLimitsExactlyAndRefusesOneBeyond) {
  constexpr int64_t kWidth = 40, kHeight = 30;
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.extension);
    const std::string file = path(std::string("picture") + format.extension);
    std::string error;
    ASSERT_TRUE(writeImageFile(file, patternDocument(kWidth, kHeight, format.colour, format.depth, false), error))
        << error;
    const int64_t bytes = kWidth * kHeight * pixelBytes(format);

    EXPECT_TRUE(readWithin(file, {kWidth, bytes}, error)) << error;

    ASSERT_FALSE(readWithin(file, {kWidth - 1, bytes}, error));
    EXPECT_EQ(error, file + ": the image is 40 x 30 pixels, beyond the limit of 39 pixels on a side");

    ASSERT_FALSE(readWithin(file, {kWidth, bytes - 1}, error));
    EXPECT_EQ(error.rfind(file + ": the image is 40 x 30 pixels of ", 0), 0u) << error;
    EXPECT_NE(error.find(", beyond the limit of "), std::string::npos) << error;
  }
}

// A progressive JPEG keeps all its coefficients while it decodes; a document that fits the
// limit still reads.
TEST_F(DocumentLimitsTest, ProgressiveJpegsWithinTheLimitRead) {
  REQUIRE_IMAGEMAGICK();
  std::string output;
  ASSERT_TRUE(runCommand("convert -size 300x200 plasma:fractal -interlace JPEG '" + path("layered.jpg") + "'", output));
  std::string error;
  EXPECT_TRUE(readWithin(path("layered.jpg"), {300, 300 * 200 * 3}, error)) << error;
}

// Beyond the decoder's memory a progressive JPEG is too large, not damaged; a 12-megapixel
// photograph from cjpeg reads within the machine's.
TEST_F(DocumentLimitsTest, ProgressiveJpegsDecodeWithinTheDecodersMemory) {
  REQUIRE_IMAGEMAGICK();
  std::string output;
  ASSERT_TRUE(runCommand("convert -size 4000x3000 gradient:navy-orange -depth 8 ppm:- | cjpeg -progressive > '" +
                             path("twelve-megapixels.jpg") + "'",
                         output));
  std::string error;
  EngineDocument document;
  ASSERT_TRUE(readImageFile(path("twelve-megapixels.jpg"), document, error)) << error;
  EXPECT_EQ(document.width, 4000);
  EXPECT_EQ(document.height, 3000);
  DocumentLimits small;
  // 281,500 blocks of 128 bytes (4:2:0) and 16 MiB for tables and rows: 50 MiB.
  small.largestDecoderBytes = 32 << 20;
  ASSERT_FALSE(readImageFile(path("twelve-megapixels.jpg"), document, error, small));
  EXPECT_EQ(error, path("twelve-megapixels.jpg") +
                       ": too large: decoding this progressive JPEG of 4000 x 3000 pixels takes 50 MiB beside the "
                       "picture, more than the limit of 32 MiB");
  ASSERT_TRUE(
      runCommand("convert -size 4000x3000 gradient: -depth 8 ppm:- | cjpeg > '" + path("baseline.jpg") + "'", output));
  EXPECT_TRUE(readImageFile(path("baseline.jpg"), document, error, small)) << "decoded a row at a time: " << error;
}

// Arithmetic coding can hold a flat block in almost no bits: a header claiming more than
// eight blocks a byte is read up to 2 million blocks.
TEST_F(DocumentLimitsTest, ArithmeticJpegsClaimingHugePicturesAreRefused) {
  REQUIRE_IMAGEMAGICK();
  std::string output;
  for (const char* name : {"flat.jpg", "grand.jpg"})
    ASSERT_TRUE(runCommand(
        "convert -size 64x64 xc:gray50 pgm:- | cjpeg -arithmetic -progressive > '" + path(name) + "'", output));
  std::vector<uint8_t> bytes = fileBytes(path("grand.jpg"));
  const uint8_t marker[] = {0xFF, 0xCA};  // an arithmetic-coded progressive frame
  const auto frame = std::search(bytes.begin(), bytes.end(), std::begin(marker), std::end(marker));
  ASSERT_NE(frame, bytes.end());
  // Height and width 20000: 6.25 million blocks.
  for (size_t at : {5u, 7u}) {
    frame[ptrdiff_t(at)] = uint8_t(20000 >> 8);
    frame[ptrdiff_t(at) + 1] = uint8_t(20000 & 0xFF);
  }
  // A comment of 8 KB, so that the file may hold 400 MB as far as any JPEG can.
  const std::vector<uint8_t> comment{0xFF, 0xFE, 0x20, 0x02};
  bytes.insert(bytes.begin() + 2, 0x2000, 'c');
  bytes.insert(bytes.begin() + 2, comment.begin(), comment.end());
  writeBytes(path("grand.jpg"), bytes);
  std::string error;
  EXPECT_TRUE(readWithin(path("flat.jpg"), {}, error)) << error;
  EXPECT_FALSE(readWithin(path("grand.jpg"), {}, error));
  EXPECT_NE(error.find(": too large: an arithmetic-coded JPEG of 20000 x 20000 pixels from a file of "),
            std::string::npos)
      << error;
}

TEST_F(DocumentLimitsTest, MasksAreReadWithinTheLimitsToo) {
  std::string error;
  ASSERT_TRUE(writeImageFile(path("mask.png"), patternDocument(6, 4, false, 8, false), error)) << error;
  std::vector<uint8_t> mask;
  EXPECT_FALSE(readMaskFile(path("mask.png"), 6, 4, mask, error, {5, 1 << 20}));
  EXPECT_EQ(error, path("mask.png") + ": the image is 6 x 4 pixels, beyond the limit of 5 pixels on a side");
  EXPECT_TRUE(mask.empty());
}

// The baseline frame header (SOF0) of a JPEG made by our writer, told another size.
void redeclareJpegSize(std::vector<uint8_t>& bytes, uint16_t width, uint16_t height) {
  const uint8_t frame[] = {0xFF, 0xC0};
  const auto at = std::search(bytes.begin(), bytes.end(), std::begin(frame), std::end(frame));
  ASSERT_NE(at, bytes.end()) << "no baseline frame header";
  // Marker, length (2), precision (1), then height and width, big-endian.
  at[5] = uint8_t(height >> 8), at[6] = uint8_t(height), at[7] = uint8_t(width >> 8), at[8] = uint8_t(width);
}

TEST_F(DocumentLimitsTest, DefaultsKeepRealPhotographsAndRefuseHeadersThatLie) {
  std::string error;
  ASSERT_TRUE(writeImageFile(path("small.jpg"), patternDocument(16, 16, true, 8, false), error)) << error;
  std::vector<uint8_t> bytes = fileBytes(path("small.jpg"));
  // 65497 x 65488 RGB is 12 867 592 608 bytes, about 12.0 GiB, from a few hundred bytes.
  redeclareJpegSize(bytes, 65497, 65488);
  writeBytes(path("liar.jpg"), bytes);
  EXPECT_FALSE(readWithin(path("liar.jpg"), {}, error));
  EXPECT_EQ(error, path("liar.jpg") + ": the image is 65497 x 65488 pixels of 12.0 GiB, beyond the limit of 4.0 GiB");

  // The renderer's largest side is read, one more is not; one short row is enough to show it.
  ASSERT_TRUE(writeImageFile(path("widest.png"), patternDocument(100000, 1, false, 8, false), error)) << error;
  EXPECT_TRUE(readWithin(path("widest.png"), {}, error)) << error;
  ASSERT_TRUE(writeImageFile(path("wider.png"), patternDocument(100001, 1, false, 8, false), error)) << error;
  EXPECT_FALSE(readWithin(path("wider.png"), {}, error));
  EXPECT_EQ(error, path("wider.png") + ": the image is 100001 x 1 pixels, beyond the limit of 100000 pixels on a side");
}

// Little-endian, as OpenEXR stores its header.
void put32(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
}

// Where an attribute's size field is: after its name and its type, both zero-terminated.
size_t exrAttributeSize(const std::vector<uint8_t>& bytes, const std::string& nameAndType) {
  const std::string key(nameAndType.c_str(), nameAndType.size() + 1);
  const auto at = std::search(bytes.begin(), bytes.end(), key.begin(), key.end());
  return at == bytes.end() ? 0 : size_t(at - bytes.begin()) + key.size();
}

// OpenEXR's own reader would allocate what an attribute claims before reading it.
TEST_F(DocumentLimitsTest, ExrHeadersAreCheckedBeforeOpenExrAllocatesByThem) {
  std::string error;
  ASSERT_TRUE(writeImageFile(path("small.exr"), patternDocument(4, 3, true, 32, false), error)) << error;
  const std::vector<uint8_t> small = fileBytes(path("small.exr"));

  std::vector<uint8_t> bytes = small;
  const size_t channels = exrAttributeSize(bytes, std::string("channels\0chlist", 15));
  ASSERT_NE(channels, 0u);
  put32(bytes, channels, 0x7FFFFFF0);
  writeBytes(path("long-attribute.exr"), bytes);
  EXPECT_FALSE(readWithin(path("long-attribute.exr"), {}, error));
  EXPECT_EQ(error,
            path("long-attribute.exr") + ": damaged OpenEXR (the attribute \"channels\" is longer than the file)");

  bytes = small;
  const size_t window = exrAttributeSize(bytes, std::string("dataWindow\0box2i", 16));
  ASSERT_NE(window, 0u);
  put32(bytes, window + 4 + 8, 100000);  // xMax: 100001 columns from 0
  writeBytes(path("wide.exr"), bytes);
  EXPECT_FALSE(readWithin(path("wide.exr"), {}, error));
  EXPECT_EQ(error, path("wide.exr") + ": the image is 100001 x 3 pixels, beyond the limit of 100000 pixels on a side");
}

}  // namespace

}  // namespace corvantix::hosts
