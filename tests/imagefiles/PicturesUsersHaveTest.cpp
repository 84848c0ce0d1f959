// Pictures as cameras, scanners and renderers make them: turned by an orientation tag, TIFF
// in tiles, planes, palettes, fax bits and JPEG, OpenEXR in layers, parts and luminance-chroma,
// each read as ImageMagick (or OpenEXR's own reader) shows it; and writers that stop between
// rows when asked.
#include <ImfChannelList.h>
#include <ImfChromaticitiesAttribute.h>
#include <ImfDeepFrameBuffer.h>
#include <ImfDeepScanLineOutputFile.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <ImfMultiPartOutputFile.h>
#include <ImfOutputFile.h>
#include <ImfOutputPart.h>
#include <ImfPartType.h>
#include <ImfRgbaFile.h>
#include <ImfStandardAttributes.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include <tiffio.h>

#include "ImageFileTestSupport.h"
#include "hosts/imagefiles/ImageCodecs.h"

namespace corvantix::hosts {

namespace {

// "command -v" is part of the shell and succeeds only for a name the shell can run, so the tool
// itself is not started.
bool haveTool(const char* command) {
  std::string output;
  return runCommand(std::string("command -v ") + command, output);
}

// Skips at the first tool that is missing. It has to be a macro, as GTEST_SKIP returns from the
// function it is written in, which must be the test.
#define REQUIRE_TOOLS(...)               \
  for (const char* tool : {__VA_ARGS__}) \
    if (!haveTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/bootstrap brings it)"

// The text must hold no single quote of its own.
std::string shellQuoted(const std::string& text) { return "'" + text + "'"; }

// ASSERT returns from this helper only: a failed command marks the test as failed, but the caller
// goes on with its next line.
void shell(const std::string& command) {
  std::string output;
  ASSERT_TRUE(runCommand(command, output)) << command;
}

// ImageMagick's samples of the picture as its viewers see it, at 8 bits.
std::vector<uint32_t> shownSamples(const std::string& file, const EngineDocument& like) {
  // The layout is taken from the document it will be compared with, so both lists hold the same
  // planes in the same order. A failed command gives an empty list, which largestDifference
  // reports as a mismatch of sizes.
  std::string bytes;
  if (!runCommand("convert " + shellQuoted(file) + " -auto-orient -depth 8 " + magickLayout(like) + ":-", bytes))
    return {};
  std::vector<uint32_t> samples;
  // Through uint8_t first, as char may be signed: a byte of 255 would otherwise become 4294967295.
  for (const char byte : bytes) samples.push_back(uint8_t(byte));
  return samples;
}

// Row by row with the planes of a pixel side by side, the order of ImageMagick's raw output. The
// cast cuts off fractions, so the result is of use for integer depths only; float samples need
// scaling first.
std::vector<uint32_t> samplesOf(const EngineDocument& document) {
  std::vector<uint32_t> samples;
  for (int32_t y = 0; y < document.height; ++y)
    for (int32_t x = 0; x < document.width; ++x)
      for (int plane = 0; plane < documentPlanes(document); ++plane)
        samples.push_back(uint32_t(readDocumentSample(document, x, y, plane)));
  return samples;
}

// The size after turning, such as "5x7" for a 7 x 5 file with orientation 6.
std::string shownSize(const std::string& file) {
  std::string size;
  runCommand("convert " + shellQuoted(file) + " -auto-orient -format %wx%h info:", size);
  return size;
}

// A failed read is reported but does not stop the caller, which then gets the document as the
// reader left it. Tests that index into the samples therefore check the planes or the size first
// where a wrong shape would matter.
EngineDocument readOrFail(const std::string& file, PictureDetails* details = nullptr) {
  EngineDocument document;
  std::string error;
  EXPECT_TRUE(readImageFile(file, document, error, {}, details)) << error;
  return document;
}

// Lists of different length count as 1 << 30 apart, beyond the tolerances used here, so a failed
// conversion cannot pass as a match. Two empty lists differ by 0.
int largestDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size()) return 1 << 30;
  int largest = 0;
  for (size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
  return largest;
}

class PicturesUsersHave : public ImageFileTest {
 protected:
  // 7 x 5 with a red, a green and a blue corner, so that every turn and mirror shows.
  std::string cornersTiff() {
    // The fourth corner stays grey and the sides differ, so none of the eight orientations looks
    // like another, and a missed swap of width and height shows in the size alone.
    std::string file = path("corners.tif");
    shell(
        "convert -size 7x5 gradient:gray20-gray60 -fill red -draw 'point 0,0' -fill lime -draw 'point 6,0' "
        "-fill blue -draw 'point 0,4' -type TrueColor -depth 8 " +
        shellQuoted(file));
    return file;
  }
};

TEST_F(PicturesUsersHave, EveryOrientationIsReadAsViewersShowIt) {
  REQUIRE_IMAGEMAGICK();
  REQUIRE_TOOLS("tiffset", "exiftool");
  const std::string corners = cornersTiff();
  // The variants are made once, untagged; the loop below tags copies of them.
  shell("convert " + shellQuoted(corners) + " -type Palette " + shellQuoted(path("palette.tif")));
  shell("convert " + shellQuoted(corners) + " -monochrome -compress Group4 " + shellQuoted(path("fax.tif")));
  shell("convert " + shellQuoted(corners) + " -quality 100 " + shellQuoted(path("corners.jpg")));
  for (int orientation = 1; orientation <= 8; ++orientation) {
    // Stored samples, a palette's indices, fax bits through libtiff's RGBA reading, a JPEG's EXIF.
    for (const char* source : {"corners.tif", "palette.tif", "fax.tif", "corners.jpg"}) {
      const std::string extension = std::filesystem::path(source).extension().string();
      // The extension is kept, as corners.tif and corners.jpg share a stem. With the orientation
      // in the name each copy is a new file, which copy_file needs: it fails when the target
      // exists.
      const std::string file =
          path(std::filesystem::path(source).stem().string() + "-turned" + std::to_string(orientation) + extension);
      std::filesystem::copy_file(path(source), file);
      // TIFF keeps the orientation in its directory as tag 274, where tiffset changes it in place;
      // a JPEG holds the same tag inside its EXIF block, which exiftool writes.
      if (extension == ".jpg")
        shell("exiftool -q -overwrite_original -n -Orientation=" + std::to_string(orientation) + " " +
              shellQuoted(file));
      else
        shell("tiffset -s 274 " + std::to_string(orientation) + " " + shellQuoted(file));
      SCOPED_TRACE(std::string(source) + " with orientation " + std::to_string(orientation));
      const EngineDocument document = readOrFail(file);
      // Orientations 5 to 8 swap the sides, so the 7 x 5 picture is expected as 5x7 there and as
      // 7x5 for 1 to 4.
      EXPECT_EQ(std::to_string(document.width) + "x" + std::to_string(document.height), shownSize(file));
      EXPECT_EQ(largestDifference(samplesOf(document), shownSamples(file, document)), 0);
    }
  }
}

// The picture written back is upright and says nothing of turning.
TEST_F(PicturesUsersHave, ATurnedPictureIsWrittenUprightWithoutTheTag) {
  REQUIRE_IMAGEMAGICK();
  REQUIRE_TOOLS("exiftool");
  shell("convert " + shellQuoted(cornersTiff()) + " -quality 100 " + shellQuoted(path("turned.jpg")));
  shell("exiftool -q -overwrite_original -n -Orientation=6 " + shellQuoted(path("turned.jpg")));
  // Already upright in memory: 5 wide and 7 high. What is written below starts from these turned
  // samples.
  const EngineDocument turned = readOrFail(path("turned.jpg"));
  for (const char* name : {"upright.jpg", "upright.tif"}) {
    SCOPED_TRACE(name);
    std::string error;
    ASSERT_TRUE(writeImageFile(path(name), turned, error)) << error;
    std::string orientation;
    // Without -f exiftool prints nothing for a missing tag, so an empty answer means no
    // orientation, which viewers take as upright, just like 1.
    runCommand("exiftool -s3 -n -Orientation " + shellQuoted(path(name)), orientation);
    EXPECT_TRUE(orientation.empty() || orientation == "1\n") << orientation;
    const EngineDocument again = readOrFail(path(name));
    EXPECT_EQ(again.width, 5);
    EXPECT_EQ(again.height, 7);
    // Only the TIFF is compared sample by sample; encoding as JPEG again may change them.
    if (std::string(name) == "upright.tif") {
      EXPECT_TRUE(again.pixels == turned.pixels);
    }
  }
}

// tiffcp splits only 8-bit planes: 16-bit RGBA in 16 x 32 tiles, one plane after another,
// through libtiff itself.
void writeSeparateTiles(const std::string& file, const EngineDocument& document) {
  TIFF* tiff = TIFFOpen(file.c_str(), "w");
  ASSERT_NE(tiff, nullptr);
  // TIFFSetField takes variable arguments and cannot convert them, so each value is cast to the
  // type libtiff expects for its tag.
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(document.width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(document.height));
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(4));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_SEPARATE));
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_ADOBE_DEFLATE));
  // RGB accounts for three of the four samples; the fourth has to be declared as extra, here as
  // alpha that the colour is not multiplied by.
  const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
  TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
  TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16u);
  TIFFSetField(tiff, TIFFTAG_TILELENGTH, 32u);
  // One plane of one tile, 512 samples. With separate planes a tile never mixes channels.
  std::vector<uint16_t> tile(16 * 32);
  for (uint16_t plane = 0; plane < 4; ++plane)
    for (int32_t top = 0; top < document.height; top += 32)
      for (int32_t left = 0; left < document.width; left += 16) {
        // Tiles are written at full size even where the picture ends inside them. At 40 x 33 the
        // third column of tiles has 8 columns of picture and the second row of tiles a single
        // line; clearing keeps samples of the previous tile out of the rest.
        std::fill(tile.begin(), tile.end(), 0);
        for (int32_t y = top; y < std::min(top + 32, document.height); ++y)
          for (int32_t x = left; x < std::min(left + 16, document.width); ++x)
            tile[size_t(y - top) * 16 + size_t(x - left)] =
                fileSampleFromHost16(uint16_t(readDocumentSample(document, x, y, plane)));
        // Tile numbers run through one plane before the next: a 40 x 33 picture has 3 x 2 = 6
        // tiles a plane, so plane 1 starts at tile 6. The call returns the bytes written, or -1 on
        // failure.
        ASSERT_GE(TIFFWriteEncodedTile(tiff, TIFFComputeTile(tiff, uint32_t(left), uint32_t(top), 0, plane),
                                       tile.data(), tmsize_t(tile.size() * 2)),
                  0);
      }
  TIFFClose(tiff);
}

// One way of storing a TIFF and what reading it must give. The name also becomes the file name, so
// it has to be unique in the table and hold no slash.
struct TiffKind {
  const char* name;
  const char* make;  // a shell command from $IN (8-bit RGB TIFF) to $OUT; empty: 16-bit tiles of ours
  bool colour;
  int16_t depth;
  bool alpha;
  int tolerance;     // against ImageMagick's reading at 8 bits; -1: against $DEEP's samples
  const char* note;  // what the reader says it converted; empty: nothing
};

// The tolerance is between two readings of the same $OUT file, so what a conversion or JPEG
// compression loses while making that file does not count against it.
const TiffKind kTiffKinds[] = {
    {"tiles", "tiffcp -t -w 16 -l 16 $IN $OUT", true, 8, false, 0, ""},
    {"one tile larger than the picture", "tiffcp -t -w 256 -l 256 $IN $OUT", true, 8, false, 0, ""},
    {"separate planes", "tiffcp -p separate $IN $OUT", true, 8, false, 0, ""},
    // Palette colours are 16-bit: rounded to 8 bits here, ImageMagick 6 cuts them down.
    {"palette", "convert $IN -type Palette $OUT", true, 8, false, 1, ""},
    {"16-colour palette of 4 bits", "convert $IN -colors 16 -type Palette $OUT", true, 8, false, 1, ""},
    {"CCITT G4 min-is-white", "convert $IN -monochrome -compress Group4 $OUT", false, 8, false, 0, ""},
    {"JPEG-compressed YCbCr", "tiffcp -c jpeg $IN $OUT", true, 8, false, 2, ""},
    {"16-bit tiles in separate planes", "", true, 16, true, -1, ""},
    {"16-bit float", "convert $IN -depth 16 -define quantum:format=floating-point -compress zip $OUT", true, 32, false,
     1, "16-bit float samples read as 32-bit float"},
    {"32-bit integer", "convert $IN -depth 32 $OUT", true, 32, false, 1, "32-bit integer samples read as 32-bit float"},
};

TEST_F(PicturesUsersHave, TiffLayoutsAreReadAsImageMagickReadsThem) {
  REQUIRE_IMAGEMAGICK();
  REQUIRE_TOOLS("tiffcp");
  const std::string in = path("in.tif");
  shell("convert -size 40x33 gradient:'#103050-#f0c020' -swirl 90 -type TrueColor -depth 8 " + shellQuoted(in));
  // The same size as the 8-bit source, but with 16-bit samples and alpha, for the row without a
  // command.
  const EngineDocument deepDocument = patternDocument(40, 33, true, 16, true);
  for (const TiffKind& kind : kTiffKinds) {
    SCOPED_TRACE(kind.name);
    const std::string out = path(std::string(kind.name) + ".tif");
    if (*kind.make) {
      // Puts the quoted paths in place of $IN and $OUT before the shell sees them; quoting matters
      // because the kinds' names hold spaces. The inner loop searches from the start after each
      // replacement, so a path must not contain either placeholder or it would never end. The
      // explicit pair on the first element gives the type for the bare braces of the second.
      std::string command = kind.make;
      for (const auto& [name, value] : {std::pair{"$IN", in}, {"$OUT", out}})
        for (size_t at; (at = command.find(name)) != std::string::npos;)
          command.replace(at, std::strlen(name), shellQuoted(value));
      shell(command);
    } else {
      writeSeparateTiles(out, deepDocument);
    }
    PictureDetails details;
    const EngineDocument document = readOrFail(out, &details);
    EXPECT_EQ(document.colourPlanes, kind.colour ? 3 : 1);
    EXPECT_EQ(document.depth, kind.depth);
    EXPECT_EQ(document.transparency, kind.alpha);
    // The whole list is compared, so a note too many fails as well as a missing one.
    EXPECT_EQ(details.notes, *kind.note ? std::vector<std::string>{kind.note} : std::vector<std::string>{});
    // Compared at full depth: a comparison at 8 bits would hide errors in the low bits.
    if (kind.tolerance < 0) {
      EXPECT_TRUE(document.pixels == deepDocument.pixels) << "the samples differ";
      continue;
    }
    std::vector<uint32_t> ours = samplesOf(document);
    // samplesOf cut the floats down to whole numbers, so they are taken again and scaled to
    // ImageMagick's 0 to 255: 0.5 gives 127.5 and rounds to 128.
    if (kind.depth == 32)
      for (size_t i = 0; i < ours.size(); ++i)
        ours[i] = uint32_t(std::lround(reinterpret_cast<const float*>(document.pixels.data())[i] * 255.0));
    EXPECT_LE(largestDifference(ours, shownSamples(out, document)), kind.tolerance);
  }
}

// Channels as OpenEXR users name them; the picture's samples are 0.25 a step apart.
void writeExrChannels(const std::string& file, const std::vector<std::string>& names, int width, int height,
                      const Imath::V2i& origin = {0, 0}) {
  // Windows include their last pixel, hence the - 1. The display window stays at 0, 0 while the
  // data window moves with the origin.
  Imf::Header header(Imath::Box2i({0, 0}, {width - 1, height - 1}),
                     Imath::Box2i(origin, origin + Imath::V2i(width - 1, height - 1)));
  for (const std::string& name : names) header.channels().insert(name, Imf::Channel(Imf::FLOAT));
  std::vector<float> samples(size_t(width) * size_t(height) * names.size());
  // The values run from 0 to 3 in quarters, which floats hold exactly. A cycle of 13 does not line
  // up with 3 or 4 channels, so a mixed-up channel or pixel shows.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = float(i % 13) * 0.25f;
  Imf::FrameBuffer frame;
  const size_t pixel = names.size() * sizeof(float);
  // OpenEXR finds a sample at base + x * xStride + y * yStride, with x and y counted in the data
  // window's own coordinates. The base is moved back by the origin so that the window's first
  // pixel falls on the start of the samples. For 12 pixels of 3 floats at -50, -30 a pixel takes
  // 12 bytes and a row 144, so the base lies 600 + 4320 = 4920 bytes past the start.
  for (size_t c = 0; c < names.size(); ++c)
    frame.insert(names[c],
                 Imf::Slice(Imf::FLOAT,
                            reinterpret_cast<char*>(samples.data() + c) - ptrdiff_t(origin.x) * ptrdiff_t(pixel) -
                                ptrdiff_t(origin.y) * ptrdiff_t(pixel) * width,
                            pixel, pixel * size_t(width)));
  // The file is finished when this object goes out of scope at the end of the function, so callers
  // can read it at once.
  Imf::OutputFile out(file.c_str(), header);
  out.setFrameBuffer(frame);
  out.writePixels(height);
}

// Counts through all samples, planes side by side and rows without gaps; only for documents of
// 32-bit float.
float sampleAt(const EngineDocument& document, size_t index) {
  return reinterpret_cast<const float*>(document.pixels.data())[index];
}

TEST_F(PicturesUsersHave, ExrChannelsAreFoundInLayersAndEitherCase) {
  struct Case {
    std::vector<std::string> names;  // as written: the document's planes take them in this order
    bool alpha;
  };
  const Case cases[] = {
      {{"diffuse.R", "diffuse.G", "diffuse.B", "diffuse.A"}, true},
      {{"r", "g", "b"}, false},
      {{"beauty.r", "beauty.g", "beauty.b", "beauty.a"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.front());
    writeExrChannels(path("layered.exr"), c.names, 9, 4);
    const EngineDocument document = readOrFail(path("layered.exr"));
    EXPECT_EQ(document.colourPlanes, 3);
    EXPECT_EQ(document.transparency, c.alpha);
    // Written in the order R, G, B(, A), the document's own; the file's colour is premultiplied.
    const size_t planes = c.names.size();
    // 36 is the 9 x 4 pixels.
    for (size_t i = 0; i < 36 * planes; ++i) {
      // Works out the writer's pattern again. i / planes * planes is the first sample of the
      // pixel, and its alpha stands 3 further on: for i = 5 with 4 planes the stored value is 1.25
      // and the alpha, sample 7, is 1.75, so 1.25 / 1.75 is expected.
      const float stored = float(i % 13) * 0.25f, alpha = c.alpha ? float((i / planes * planes + 3) % 13) * 0.25f : 1;
      const bool colour = !c.alpha || i % planes != 3;
      // Alpha itself is never divided. Where alpha is 0, as in pixel 9 with sample 39, there is
      // nothing to divide by and the colour is expected as stored.
      ASSERT_EQ(sampleAt(document, i), colour && alpha != 0 ? stored / alpha : stored) << i;
    }
  }
}

// Depth first, then grey, then colour: the colour part is read.
TEST_F(PicturesUsersHave, AMultiPartExrGivesItsFirstPartWithColour) {
  Imf::Header depth(6, 4), grey(6, 4), colour(6, 4);
  // The parts of a multi-part file each need a type and a name of their own.
  depth.setName("depth");
  depth.setType(Imf::SCANLINEIMAGE);
  depth.channels().insert("Z", Imf::Channel(Imf::FLOAT));
  grey.setName("grey");
  grey.setType(Imf::SCANLINEIMAGE);
  grey.channels().insert("Y", Imf::Channel(Imf::FLOAT));
  colour.setName("beauty");
  colour.setType(Imf::SCANLINEIMAGE);
  for (const char* name : {"R", "G", "B"}) colour.channels().insert(name, Imf::Channel(Imf::FLOAT));
  // Z and Y share the constant 7, which does not occur in the colour values, all below 1: a read
  // from the wrong part cannot pass.
  std::vector<float> z(24, 7.0f), rgb(72);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = float(i) / 72.0f;
  {
    // The order of this array numbers the parts; the order in which their pixels are written below
    // does not change it. The braces close the file before it is read.
    const Imf::Header headers[] = {depth, grey, colour};
    Imf::MultiPartOutputFile file(path("parts.exr").c_str(), headers, 3);
    Imf::OutputPart zPart(file, 0), greyPart(file, 1), colourPart(file, 2);
    Imf::FrameBuffer zFrame, greyFrame, colourFrame;
    zFrame.insert("Z", Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(z.data()), 4, 24));
    greyFrame.insert("Y", Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(z.data()), 4, 24));
    greyPart.setFrameBuffer(greyFrame);
    greyPart.writePixels(4);
    // The three channels interleave in one buffer: 12 bytes to the next pixel, 72 to the next row
    // of 6.
    for (size_t c = 0; c < 3; ++c)
      colourFrame.insert(std::string(1, "RGB"[c]),
                         Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(rgb.data() + c), 12, 72));
    zPart.setFrameBuffer(zFrame);
    zPart.writePixels(4);
    colourPart.setFrameBuffer(colourFrame);
    colourPart.writePixels(4);
  }
  const EngineDocument document = readOrFail(path("parts.exr"));
  EXPECT_EQ(document.colourPlanes, 3);
  // There is no alpha to divide by, so the floats have to come back unchanged.
  for (size_t i = 0; i < rgb.size(); ++i) ASSERT_EQ(sampleAt(document, i), rgb[i]) << i;
}

// Y, RY and BY as OpenEXR's own RGBA writer makes them of a colour picture.
TEST_F(PicturesUsersHave, LuminanceAndChromaAreReadInColour) {
  // Taller than the rows read at a time, so that chroma is rebuilt across their seams.
  constexpr int kWidth = 16, kHeight = 150;
  // The colours change slowly, by 0.002 a row and 0.01 a column. Chroma is stored at half the
  // resolution each way, so steep edges would differ by more than the tolerance below.
  std::vector<Imf::Rgba> pixels(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      pixels[size_t(y) * kWidth + size_t(x)] = Imf::Rgba(0.8f - 0.002f * float(y), 0.3f, 0.1f + 0.01f * float(x), 1.0f);
  {
    Imf::RgbaOutputFile file(path("yc.exr").c_str(), kWidth, kHeight, Imf::WRITE_YCA);
    // This interface counts its strides in pixels, not in bytes as a Slice does.
    file.setFrameBuffer(pixels.data(), 1, kWidth);
    file.writePixels(kHeight);
  }
  const EngineDocument document = readOrFail(path("yc.exr"));
  ASSERT_EQ(document.colourPlanes, 3);
  ASSERT_TRUE(document.transparency);
  for (size_t i = 0; i < pixels.size(); ++i) {
    EXPECT_NEAR(sampleAt(document, i * 4 + 0), float(pixels[i].r), 0.02) << i;
    EXPECT_NEAR(sampleAt(document, i * 4 + 1), float(pixels[i].g), 0.02) << i;
    EXPECT_NEAR(sampleAt(document, i * 4 + 2), float(pixels[i].b), 0.02) << i;
    // Alpha is stored at full resolution beside the luminance, so it is compared exactly.
    EXPECT_EQ(sampleAt(document, i * 4 + 3), 1.0f) << i;
  }
}

TEST_F(PicturesUsersHave, TheDataWindowsOriginIsKeptThroughAWrite) {
  // The negative origin puts the data outside the display window, as a render with a margin has
  // it.
  writeExrChannels(path("overscan.exr"), {"B", "G", "R"}, 12, 5, {-50, -30});
  PictureDetails details;
  const EngineDocument document = readOrFail(path("overscan.exr"), &details);
  EXPECT_EQ(details.originX, -50);
  EXPECT_EQ(details.originY, -30);
  EXPECT_EQ(document.width, 12);
  std::string error;
  // The origin is handed over by the caller: no metadata is passed here, so these two numbers are
  // all the writer learns of it.
  ASSERT_TRUE(writeImageFile(path("again.exr"), document, error,
                             WriteOptions{ImageFileFormat::unknown, ImageCompression::fast, -50, -30}))
      << error;
  PictureDetails again;
  const EngineDocument reread = readOrFail(path("again.exr"), &again);
  EXPECT_EQ(again.originX, -50);
  EXPECT_EQ(again.originY, -30);
  EXPECT_TRUE(reread.pixels == document.pixels);
}

// A display window larger than the data, and what describes the picture, stay; the
// compression and the windows are the writer's own.
TEST_F(PicturesUsersHave, ExrKeepsItsDisplayWindowAndItsDescription) {
  // Both corners belong to a window: the display is 100 x 100 and the data 64 x 48.
  Imf::Header header(Imath::Box2i({0, 0}, {99, 99}), Imath::Box2i({0, 0}, {63, 47}));
  header.channels().insert("Y", Imf::Channel(Imf::HALF));
  Imf::addOwner(header, "Ada Lovelace");
  Imf::addCapDate(header, "2026:05:01 10:11:12");
  Imf::addChromaticities(header,
                         Imf::Chromaticities({0.68f, 0.32f}, {0.265f, 0.69f}, {0.15f, 0.06f}, {0.314f, 0.351f}));
  {
    std::vector<half> grey(64 * 48, half(0.5f));
    Imf::FrameBuffer frame;
    frame.insert("Y", Imf::Slice(Imf::HALF, reinterpret_cast<char*>(grey.data()), sizeof(half), sizeof(half) * 64));
    Imf::OutputFile out(path("display.exr").c_str(), header);
    out.setFrameBuffer(frame);
    out.writePixels(48);
  }
  PictureDetails details;
  const EngineDocument document = readOrFail(path("display.exr"), &details);
  ASSERT_EQ(document.width, 64);
  WriteOptions options;
  // What the header said of the picture travels in the metadata; without it the writer would have
  // only the document to go by.
  options.metadata = &details.metadata;
  std::string error;
  ASSERT_TRUE(writeImageFile(path("again.exr"), document, error, options)) << error;
  // Looked at through OpenEXR itself, so that a mistake shared by our reader and writer cannot
  // cancel out.
  const Imf::InputFile again(path("again.exr").c_str());
  const Imf::Header& kept = again.header();
  EXPECT_EQ(kept.displayWindow(), Imath::Box2i({0, 0}, {99, 99}));
  EXPECT_EQ(kept.dataWindow(), Imath::Box2i({0, 0}, {63, 47}));
  ASSERT_TRUE(Imf::hasOwner(kept) && Imf::hasCapDate(kept) && Imf::hasChromaticities(kept));
  EXPECT_EQ(Imf::owner(kept), "Ada Lovelace");
  EXPECT_EQ(Imf::capDate(kept), "2026:05:01 10:11:12");
  EXPECT_EQ(Imf::chromaticities(kept).red, Imath::V2f(0.68f, 0.32f));
  EXPECT_EQ(kept.compression(), Imf::ZIP_COMPRESSION);
  EXPECT_NE(kept.channels().findChannel("Y"), nullptr) << "written as the document is";
}

// OpenEXR's colour is premultiplied: OpenEXR's own reader sees colour times alpha, and a file
// it wrote reads back straight.
TEST_F(PicturesUsersHave, ExrColourIsPremultipliedInTheFileAndStraightInTheDocument) {
  EngineDocument straight = makeDocument(4, 1, kPiModeRgb96, true);
  // The first pixel has a blue above 1, which must not be clamped: 2.0 * 0.5 is stored as 1.0 and
  // comes back as 2.0. The alphas other than 0 are powers of two, so multiplying and dividing lose
  // nothing and the samples can be compared exactly. The last pixel has colour under alpha 0.
  const float pixels[4][4] = {{0.8f, 0.4f, 2.0f, 0.5f}, {1, 1, 1, 0.25f}, {0.3f, 0.6f, 0.9f, 1}, {0.7f, 0, 0, 0}};
  for (int x = 0; x < 4; ++x)
    for (int plane = 0; plane < 4; ++plane) writeDocumentSample(straight, x, 0, plane, pixels[x][plane]);
  std::string error;
  ASSERT_TRUE(writeImageFile(path("straight.exr"), straight, error)) << error;
  Imf::RgbaInputFile file(path("straight.exr").c_str());
  std::vector<Imf::Rgba> stored(4);
  file.setFrameBuffer(stored.data(), 1, 4);
  file.readPixels(0, 0);
  for (int x = 0; x < 4; ++x) {
    SCOPED_TRACE(x);
    // Through halves, as this reader gives them.
    EXPECT_EQ(float(stored[size_t(x)].r), float(half(pixels[x][0] * pixels[x][3])));
    EXPECT_EQ(float(stored[size_t(x)].b), float(half(pixels[x][2] * pixels[x][3])));
    EXPECT_EQ(float(stored[size_t(x)].a), pixels[x][3]);
  }
  const EngineDocument back = readOrFail(path("straight.exr"));
  // Exact where alpha holds the colour; under alpha 0 no colour is stored.
  for (int x = 0; x < 3; ++x)
    for (int plane = 0; plane < 4; ++plane) EXPECT_EQ(readDocumentSample(back, x, 0, plane), pixels[x][plane]);
  // 0.7 * 0 was stored as 0, and the 0.7 cannot be won back from that.
  EXPECT_EQ(readDocumentSample(back, 3, 0, 0), 0.0);
}

TEST_F(PicturesUsersHave, DeepExrIsRefusedAsUnsupported) {
  Imf::Header header(2, 2);
  for (const char* name : {"R", "G", "B", "A"}) header.channels().insert(name, Imf::Channel(Imf::FLOAT));
  header.setType(Imf::DEEPSCANLINE);
  // Set by hand because a header starts with ZIP, which deep scan lines do not take.
  header.compression() = Imf::ZIPS_COMPRESSION;
  {
    // One sample in each of the 2 x 2 pixels: the file is deep by its type, not by how much it
    // holds.
    std::vector<unsigned int> counts(4, 1);
    std::vector<float> values(4, 0.5f);
    // A deep slice points to a table with one pointer a pixel, each leading to that pixel's
    // samples. The four channels can share one table as their values do not matter here.
    std::vector<float*> samples{&values[0], &values[1], &values[2], &values[3]};
    Imf::DeepFrameBuffer frame;
    frame.insertSampleCountSlice(
        Imf::Slice(Imf::UINT, reinterpret_cast<char*>(counts.data()), sizeof(unsigned int), 2 * sizeof(unsigned int)));
    for (const char* name : {"R", "G", "B", "A"})
      frame.insert(name, Imf::DeepSlice(Imf::FLOAT, reinterpret_cast<char*>(samples.data()), sizeof(float*),
                                        2 * sizeof(float*), sizeof(float)));
    Imf::DeepScanLineOutputFile out(path("deep.exr").c_str(), header);
    out.setFrameBuffer(frame);
    out.writePixels(2);
  }
  EngineDocument document;
  std::string error;
  ASSERT_FALSE(readImageFile(path("deep.exr"), document, error));
  // The whole message is compared, so the user is told why the file is refused and what to do
  // about it.
  EXPECT_EQ(error,
            path("deep.exr") + ": deep OpenEXR images (many samples a pixel) are not supported: flatten it first");
}

TEST_F(PicturesUsersHave, BigTiffIsRead) {
  // The 8 in the mode asks libtiff for a BigTIFF, whatever the size.
  TIFF* tiff = TIFFOpen(path("big.tif").c_str(), "w8");
  ASSERT_NE(tiff, nullptr);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 9u);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 4u);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
  std::vector<uint8_t> row(9);
  for (uint32_t y = 0; y < 4; ++y) {
    // The largest value, 8 * 20 + 3 = 163, still fits a byte, and each sample differs from its
    // neighbours.
    for (size_t x = 0; x < 9; ++x) row[x] = uint8_t(x * 20 + y);
    ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), y, 0), 1);
  }
  TIFFClose(tiff);
  // The version number follows the two byte-order letters: 43 for BigTIFF, 42 for a classic file.
  // In a little-endian file byte 2 is its low byte. Without this check a classic TIFF would pass
  // the test just as well.
  ASSERT_EQ(fileBytes(path("big.tif"))[2], 43) << "a BigTIFF";
  const EngineDocument document = readOrFail(path("big.tif"));
  ASSERT_EQ(document.width, 9);
  ASSERT_EQ(document.height, 4);
  EXPECT_EQ(readDocumentSample(document, 8, 3, 0), 163);
}

// exiftool writes a PNG's EXIF as an eXIf chunk.
TEST_F(PicturesUsersHave, PngExifOrientationIsHonoured) {
  REQUIRE_IMAGEMAGICK();
  REQUIRE_TOOLS("exiftool");
  shell("convert " + shellQuoted(cornersTiff()) + " " + shellQuoted(path("turned.png")));
  // Orientation 6, so the 7 x 5 picture has to come out 5 wide and 7 high.
  shell("exiftool -q -q -overwrite_original -n -Orientation=6 " + shellQuoted(path("turned.png")));
  const std::vector<uint8_t> bytes = fileBytes(path("turned.png"));
  ASSERT_NE(std::search(bytes.begin(), bytes.end(), std::begin("eXIf"), std::end("eXIf") - 1), bytes.end());
  PictureDetails details;
  const EngineDocument document = readOrFail(path("turned.png"), &details);
  EXPECT_EQ(document.width, 5);
  EXPECT_EQ(document.height, 7);
  EXPECT_TRUE(details.metadata.turnedUpright);
  // Turned a quarter clockwise, the red top-left corner is the top-right one.
  EXPECT_EQ(readDocumentSample(document, 4, 0, 0), 255);
  // Green 0 beside red 255 tells the red corner from the grey one.
  EXPECT_EQ(readDocumentSample(document, 4, 0, 1), 0);
}

// Counts the writer's questions; from the `firstYes`-th on the answer is yes.
std::atomic<int> questions{0}, questionsAfterYes{0};
// A plain int will do, as it is set before each write starts and only read while the writer's
// threads run; the two counters change during the write and are atomic.
int firstYes = 0;
bool cancelFromTheNth() {
  // Each caller gets its own number, even from several threads at once. The first question
  // answered yes is not counted as one too many: with firstYes = 5 the fifth is told to stop, and
  // questionsAfterYes grows from the sixth on.
  const int asked = ++questions;
  if (asked > firstYes) ++questionsAfterYes;
  return asked >= firstYes;
}

TEST_F(PicturesUsersHave, WritersStopBetweenRowsWhenCancelled) {
  // hardware_concurrency may return 0 when it cannot tell.
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  struct Case {
    const char* name;
    int16_t depth;
    ImageCompression compression;
  };
  // Covers each format's way of writing rows, among them TIFF with and without compression and
  // OpenEXR from both float and 8-bit documents.
  const Case cases[] = {{"stop.png", 8, ImageCompression::fast},          {"stop.tif", 16, ImageCompression::fast},
                        {"stop-stored.tif", 8, ImageCompression::none},   {"stop.exr", 32, ImageCompression::fast},
                        {"stop-integers.exr", 8, ImageCompression::fast}, {"stop.jpg", 8, ImageCompression::fast}};
  // Tall enough for many strips, bands and blocks of rows.
  const EngineDocument colour8 = patternDocument(300, 4000, true, 8, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EngineDocument document = c.depth == 8 ? colour8 : patternDocument(300, 4000, true, c.depth, false);
    // 1 stops the writer at its very first question; 5 lets it begin and stops it in the middle of
    // its work.
    for (const int first : {1, 5}) {
      // Both counts are kept across writes, so they have to start from 0 before each one.
      questions = 0;
      questionsAfterYes = 0;
      firstYes = first;
      std::string error;
      EXPECT_FALSE(writeImageFile(path(c.name), document, error,
                                  WriteOptions{ImageFileFormat::unknown, c.compression, 0, 0, cancelFromTheNth}));
      // A cancelled write is told apart from a failed one only by this text.
      EXPECT_EQ(error, path(c.name) + ": " + kWriteCancelled);
      // Once told, each of the writer's threads asks at most once more before it stops.
      EXPECT_LE(questionsAfterYes.load(), int(threads) + 1);
    }
    std::string error;
    questions = 0;
    // Out of reach, so each answer is no: the same callback must let a write run to its end, and
    // questions counts how often it was asked.
    firstYes = 1 << 30;
    ASSERT_TRUE(writeImageFile(path(c.name), document, error,
                               WriteOptions{ImageFileFormat::unknown, c.compression, 0, 0, cancelFromTheNth}))
        << error;
    // Ten questions over 4000 rows means one for every 400 rows on average at the least.
    EXPECT_GE(questions.load(), 10) << "the writer asks too seldom to stop at once";
  }
}

}  // namespace

}  // namespace corvantix::hosts
