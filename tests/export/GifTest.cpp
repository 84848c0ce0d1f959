// Our GIF files as ImageMagick decodes them: the LZW stream over code widths and table resets,
// and the four frame pictures.
#include <random>

#include "ExportTestSupport.h"
#include "export/FramePictures.h"
#include "export/GifEncoder.h"

namespace corvantix {

namespace {

class GifFiles : public ExportFolderTest {
 protected:
  // The picture's colours as ImageMagick decodes them, interleaved RGB.
  std::vector<uint8_t> decoded(const std::vector<uint8_t>& gif) {
    writeFileBytes(path("picture.gif"), gif);
    int status = 0;
    const std::string output =
        runCommand("convert " + quoted(path("picture.gif")) + " -depth 8 rgb:" + quoted(path("picture.rgb")), status);
    EXPECT_EQ(status, 0) << output;
    return fileBytes(path("picture.rgb"));
  }

  static std::vector<uint8_t> expectedRgb(const GifPicture& picture) {
    std::vector<uint8_t> rgb;
    for (const uint8_t index : picture.pixels) {
      const GifColour c = picture.palette[index];
      rgb.insert(rgb.end(), {c.red, c.green, c.blue});
    }
    return rgb;
  }
};

GifPicture randomPicture(int32_t width, int32_t height, int colours, unsigned seed, int runLength) {
  GifPicture picture{width, height, {}, {}};
  for (int i = 0; i < colours; ++i) picture.palette.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
  std::mt19937 random(seed);
  uint8_t current = 0;
  for (int32_t i = 0; i < width * height; ++i) {
    if (i % runLength == 0) current = uint8_t(random() % unsigned(colours));
    picture.pixels.push_back(current);
  }
  return picture;
}

TEST_F(GifFiles, LzwStreamsDecodeAcrossWidthsAndResets) {
  struct Case {
    int32_t width, height;
    int colours;
    int runLength;
  };
  // Few colours (minimum code size 2), a full table, long runs, and noise that fills the
  // 4096-code table many times over.
  const Case cases[] = {{1, 1, 2, 1},       {7, 3, 4, 1},       {94, 5, 5, 3},    {64, 64, 16, 1},
                        {300, 200, 256, 1}, {257, 129, 200, 9}, {500, 400, 3, 50}};
  unsigned seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " colours " + std::to_string(c.colours));
    const GifPicture picture = randomPicture(c.width, c.height, c.colours, seed++, c.runLength);
    const std::vector<uint8_t> gif = encodeGif(picture);
    EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
    EXPECT_EQ(gif.back(), 0x3B);
    EXPECT_EQ(decoded(gif), expectedRgb(picture));
  }
}

TEST_F(GifFiles, FramePiecesHaveTheirSizesAndDecode) {
  writeFramePictures(folder + "/");
  for (const FramePiece& piece : kFramePieces) {
    SCOPED_TRACE(piece.name);
    const std::string file = path(std::string(piece.name) + ".gif");
    int status = 0;
    const std::string size = runCommand("identify -format '%m %w %h' " + quoted(file), status);
    ASSERT_EQ(status, 0) << size;
    EXPECT_EQ(size, "GIF " + std::to_string(piece.width) + " " + std::to_string(piece.height));
    EXPECT_EQ(decoded(fileBytes(file)), expectedRgb(framePiecePicture(piece)));
  }
}

TEST(FramePieces, DrawALineAroundThePictureAndAShadowBelowRight) {
  const GifPicture top = framePiecePicture(kFramePieces[0]);
  const GifPicture left = framePiecePicture(kFramePieces[1]);
  const GifPicture right = framePiecePicture(kFramePieces[2]);
  const GifPicture bottom = framePiecePicture(kFramePieces[3]);
  const auto colour = [](const GifPicture& p, int32_t x, int32_t y) {
    const GifColour c = p.palette[p.pixels[std::size_t(y) * std::size_t(p.width) + std::size_t(x)]];
    return int(c.red) + int(c.green) + int(c.blue);
  };
  const int white = 3 * 255;
  // The line: the row above the picture, the columns beside it, the row below it.
  EXPECT_LT(colour(top, 40, 1), white);
  EXPECT_EQ(colour(top, 40, 0), white);
  EXPECT_LT(colour(left, 2, 40), white);
  EXPECT_EQ(colour(left, 0, 40), white);
  EXPECT_LT(colour(right, 0, 40), white);
  EXPECT_LT(colour(bottom, 40, 0), white);
  // The shadow: right of the line and under it, lighter further out, absent at the top left.
  EXPECT_LT(colour(right, 1, 40), colour(right, 2, 40));
  EXPECT_LT(colour(right, 2, 40), white);
  EXPECT_EQ(colour(right, 1, 0), white);
  EXPECT_LT(colour(bottom, 40, 1), colour(bottom, 40, 2));
  EXPECT_EQ(colour(bottom, 1, 1), white);
  EXPECT_EQ(colour(bottom, 40, 4), white);
}

}  // namespace

}  // namespace corvantix
