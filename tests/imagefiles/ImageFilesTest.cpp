// Image files through their libraries, checked against ImageMagick as an independent reader
// and writer where it can read the format.
#include "ImageFileTestSupport.h"
#include "hosts/imagefiles/ImageCodecs.h"

namespace corvantix::hosts {

namespace {

// Writes documents as PNG, TIFF, OpenEXR and JPEG, reads them back and compares shape, samples and
// colour profile, and checks the 16-bit scaling, the mask reader and the wording of refusals.
// Several tests walk a table of Shape rows, build a document for each and send it through a file
// in the scratch folder. ImageMagick gives a second opinion as writer or reader; tests that rest
// on it are skipped without it, while the JPEG and profile tests leave out just that part.
// expectSameDocument demands identical samples, and expectReadFailure checks that a message starts
// with the file and contains the problem.
struct Shape {
  const char* extension;
  bool colour;
  int16_t depth;
  bool alpha;
};

// Labels a table row for SCOPED_TRACE: a colour PNG with alpha at 8 bits gives ".png RGB+alpha 8".
std::string describe(const Shape& shape) {
  return std::string(shape.extension) + (shape.colour ? " RGB" : " grey") + (shape.alpha ? "+alpha " : " ") +
         std::to_string(shape.depth);
}

// Same shape and bit-identical samples.
void expectSameDocument(const EngineDocument& read, const EngineDocument& written) {
  EXPECT_EQ(read.width, written.width);
  EXPECT_EQ(read.height, written.height);
  EXPECT_EQ(read.imageMode, written.imageMode);
  EXPECT_EQ(read.depth, written.depth);
  EXPECT_EQ(read.colourPlanes, written.colourPlanes);
  EXPECT_EQ(read.transparency, written.transparency);
  EXPECT_TRUE(read.pixels == written.pixels) << "the samples differ";
  EXPECT_TRUE(read.mask.empty());
}

TEST(ImageFileFormat, FollowsTheExtensionWhateverItsCase) {
  // Only the part after the last dot counts: j.png.txt is unknown, and so is a bare png, which has
  // no dot.
  const std::pair<const char*, ImageFileFormat> cases[] = {
      {"a.png", ImageFileFormat::png},         {"b/c.PNG", ImageFileFormat::png},   {"d.tif", ImageFileFormat::tiff},
      {"e.TiFf", ImageFileFormat::tiff},       {"f.exr", ImageFileFormat::exr},     {"g.JPG", ImageFileFormat::jpeg},
      {"h.jpeg", ImageFileFormat::jpeg},       {"i.gif", ImageFileFormat::unknown}, {"png", ImageFileFormat::unknown},
      {"j.png.txt", ImageFileFormat::unknown},
  };
  for (const auto& [name, format] : cases) EXPECT_EQ(imageFileFormatFor(name), format) << name;
}

// Goes through all file values, as a rounding error may show at single ones only. A file value of
// 3 is 3 * 32768 / 65535 = 1.50002, so it becomes 2 and returns as 2 * 65535 / 32768 = 3.99994,
// rounded to 4: the difference of 1 that is allowed.
TEST(SixteenBitScale, FileValuesComeBackWithinOneAndTheEndsExactly) {
  for (uint32_t value = 0; value <= 65535; ++value) {
    const uint16_t host = hostSampleFromFile16(uint16_t(value));
    ASSERT_LE(host, 32768);
    ASSERT_NEAR(double(host), std::round(value * 32768.0 / 65535.0), 0.0) << value;
    ASSERT_NEAR(double(fileSampleFromHost16(host)), double(value), 1.0) << value;
  }
  EXPECT_EQ(fileSampleFromHost16(hostSampleFromFile16(0)), 0);
  EXPECT_EQ(fileSampleFromHost16(hostSampleFromFile16(65535)), 65535);
  // This direction loses nothing: steps in memory lie almost 2 file values apart, so rounding to
  // the file scale moves a value by about a quarter step at most and it rounds back. The
  // bit-identical comparisons of 16-bit documents rest on this.
  for (uint32_t host = 0; host <= 32768; ++host)
    ASSERT_EQ(hostSampleFromFile16(fileSampleFromHost16(uint16_t(host))), host);
  EXPECT_EQ(fileSampleFromHost16(40000), 65535);  // above the host's full scale: full scale
}

class ImageFiles : public ImageFileTest {};

TEST_F(ImageFiles, LosslessFormatsKeepEverySampleAndShape) {
  // JPEG is left out because it loses detail. The .exr rows are all 32-bit because OpenEXR files
  // read back as floats, so an integer row would fail on depth and mode.
  const Shape shapes[] = {
      {".png", false, 8, false},  {".png", false, 8, true},  {".png", true, 8, false},   {".png", true, 8, true},
      {".png", false, 16, false}, {".png", true, 16, true},  {".tif", false, 8, false},  {".tif", true, 8, true},
      {".tiff", true, 16, false}, {".tif", false, 16, true}, {".tif", false, 32, false}, {".tif", true, 32, true},
      {".exr", true, 32, false},  {".exr", true, 32, true},  {".exr", false, 32, false}, {".exr", false, 32, true},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(describe(shape));
    EngineDocument written = patternDocument(131, 7, shape.colour, shape.depth, shape.alpha);
    // Must come before the write, since written is also the reference. The pattern's own alpha
    // holds values such as -0.1025, with which colour times alpha would round.
    if (std::string(shape.extension) == ".exr") giveExactAlpha(written);
    const std::string file = path("kept" + std::string(shape.extension));
    std::string error;
    ASSERT_TRUE(writeImageFile(file, written, error)) << error;
    EngineDocument read;
    ASSERT_TRUE(readImageFile(file, read, error)) << error;
    expectSameDocument(read, written);
  }
}

TEST_F(ImageFiles, AnotherReaderSeesTheSamplesOnTheFileScale) {
  REQUIRE_IMAGEMAGICK();
  const Shape shapes[] = {
      {".png", true, 8, true},  {".png", false, 16, false}, {".png", true, 16, true},
      {".tif", true, 8, false}, {".tif", false, 8, true},   {".tif", true, 16, true},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(describe(shape));
    const EngineDocument document = patternDocument(9, 5, shape.colour, shape.depth, shape.alpha);
    const std::string file = path("seen" + std::string(shape.extension));
    std::string error, identified;
    ASSERT_TRUE(writeImageFile(file, document, error)) << error;
    ASSERT_TRUE(runCommand("identify -format '%w %h %z %[channels]' '" + file + "'", identified));
    // For RGB with alpha at 8 bits this is "9 5 8 srgba": width, height, depth and channels.
    EXPECT_EQ(identified,
              "9 5 " + std::to_string(shape.depth) + " " + (shape.colour ? "srgb" : "gray") + (shape.alpha ? "a" : ""));
    const std::vector<uint32_t> seen = magickSamples(file, magickLayout(document), shape.depth);
    ASSERT_EQ(seen.size(), size_t(9 * 5 * documentPlanes(document)));
    // Samples come interleaved, row by row: with 4 planes, sample 42 belongs to pixel 10, so x =
    // 1, y = 1, plane 2.
    for (size_t i = 0; i < seen.size(); ++i) {
      const int32_t x = int32_t(i / size_t(documentPlanes(document)) % 9);
      const int32_t y = int32_t(i / size_t(documentPlanes(document)) / 9);
      const int plane = int(i % size_t(documentPlanes(document)));
      const double host = readDocumentSample(document, x, y, plane);
      // The file scale ends at 65535 and the one in memory at 32768: a sample of 16384 is 32767.5
      // in the file and rounds to 32768. 8-bit samples are the same on both sides.
      const uint32_t expected = shape.depth == 16 ? uint32_t(std::lround(host * 65535.0 / 32768.0)) : uint32_t(host);
      ASSERT_EQ(seen[i], expected) << x << "," << y << " plane " << plane;
    }
  }
}

// Files written by ImageMagick: PNG of every colour type (the palette converted to RGB), TIFF.
TEST_F(ImageFiles, FilesOfAnotherWriterReadAsThatWriterReadsThem) {
  REQUIRE_IMAGEMAGICK();
  // colour, alpha and depth say what the document must be, not how the file stores it: the palette
  // file must read as 8-bit RGB and the bilevel one as 8-bit grey.
  struct Case {
    const char* name;
    const char* make;  // convert arguments before the output name
    bool colour, alpha;
    int16_t depth;
  };
  const Case cases[] = {
      {"plasma16.png", "-seed 3 -size 23x9 plasma: -depth 16 PNG48:", true, false, 16},
      {"plasma8a.png", "-seed 4 -size 23x9 plasma: -alpha set -channel A -fx 'i/w' -depth 8 PNG32:", true, true, 8},
      {"palette.png", "-size 23x9 xc:red -fill '#3070a0' -draw 'rectangle 2,2 9,6' PNG8:", true, false, 8},
      {"bilevel.png", "-size 23x9 xc:black -fill white -draw 'rectangle 2,2 9,6' -type bilevel PNG:", false, false, 8},
      {"grey16.png", "-size 23x9 gradient:black-white -depth 16 -type grayscale PNG:", false, false, 16},
      {"plasma16.tif", "-seed 5 -size 23x9 plasma: -depth 16 TIFF:", true, false, 16},
      {"greya8.tif",
       "-size 23x9 gradient:black-white -alpha set -channel A -fx 'j/h' -depth 8 -type grayscalealpha TIFF:", false,
       true, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = path(c.name);
    std::string output, error;
    ASSERT_TRUE(runCommand(std::string("convert ") + c.make + "'" + file + "'", output));
    EngineDocument document;
    ASSERT_TRUE(readImageFile(file, document, error)) << error;
    EXPECT_EQ(document.colourPlanes, c.colour ? 3 : 1);
    EXPECT_EQ(document.transparency, c.alpha);
    ASSERT_EQ(document.depth, c.depth);
    const std::vector<uint32_t> seen = magickSamples(file, magickLayout(document), 16);
    ASSERT_EQ(seen.size(), size_t(23 * 9 * documentPlanes(document)));
    const int planes = documentPlanes(document);
    for (size_t i = 0; i < seen.size(); ++i) {
      const double host = readDocumentSample(document, int32_t(i / size_t(planes) % 23),
                                             int32_t(i / size_t(planes) / 23), int(i % size_t(planes)));
      // The samples were asked for at 16 bits whatever the file holds. Widening 8 bits repeats the
      // byte, a factor of 257: 128 arrives as 32896, and 32896 / 257 gives 128 back. 16-bit
      // samples go to the nearest step in memory.
      const double expected = c.depth == 16 ? std::round(seen[i] * 32768.0 / 65535.0) : seen[i] / 257.0;
      ASSERT_EQ(host, expected) << "sample " << i;
    }
  }
}

TEST_F(ImageFiles, JpegKeepsShapeAndStaysCloseToTheSamples) {
  for (bool colour : {false, true}) {
    SCOPED_TRACE(colour ? "RGB" : "grey");
    // A slow ramp, as JPEG keeps these closely; the jumps of patternDocument, 37 a column before
    // wrapping, would stray much further.
    EngineDocument smooth = makeDocument(40, 24, colour ? kPiModeRgb : kPiModeGrayScale);
    for (int32_t y = 0; y < 24; ++y)
      for (int32_t x = 0; x < 40; ++x)
        for (int plane = 0; plane < smooth.colourPlanes; ++plane)
          writeDocumentSample(smooth, x, y, plane, 40 + x * 4 + y * 2 + plane * 10);
    const std::string file = path("smooth.jpg");
    std::string error;
    ASSERT_TRUE(writeImageFile(file, smooth, error)) << error;
    EngineDocument read;
    ASSERT_TRUE(readImageFile(file, read, error)) << error;
    ASSERT_EQ(read.imageMode, smooth.imageMode);
    ASSERT_EQ(read.pixels.size(), smooth.pixels.size());
    for (size_t i = 0; i < read.pixels.size(); ++i) ASSERT_NEAR(read.pixels[i], smooth.pixels[i], 4) << i;
    if (haveImageMagick()) {
      const std::vector<uint32_t> seen = magickSamples(file, magickLayout(read), 8);
      ASSERT_EQ(seen.size(), read.pixels.size());
      // Two decoders of one file may differ in rounding and in how they enlarge subsampled colour,
      // but not by the loss of encoding, so this bound is tighter than the 4 levels above.
      for (size_t i = 0; i < seen.size(); ++i) ASSERT_NEAR(double(seen[i]), read.pixels[i], 2) << i;
    }
  }
}

TEST_F(ImageFiles, ColourProfilesTravelInEveryFormatButExr) {
  const Shape shapes[] = {
      {".png", true, 8, false}, {".png", false, 16, true}, {".tif", true, 32, false},
      {".jpg", true, 8, false}, {".jpg", false, 8, false},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(describe(shape));
    EngineDocument document = patternDocument(5, 4, shape.colour, shape.depth, shape.alpha);
    // The profile has to fit the document's planes, as libpng checks its colour space against the
    // picture's. testProfile takes exactly four characters, hence the space in "RGB ".
    document.iccProfile = shape.colour ? testProfile("RGB ") : testProfile("GRAY");
    const std::string file = path("profiled" + std::string(shape.extension));
    std::string error, extracted;
    ASSERT_TRUE(writeImageFile(file, document, error)) << error;
    EngineDocument read;
    ASSERT_TRUE(readImageFile(file, read, error)) << error;
    EXPECT_EQ(read.iccProfile, document.iccProfile);
    if (haveImageMagick()) {
      ASSERT_TRUE(runCommand("convert '" + file + "' icc:-", extracted));
      EXPECT_EQ(std::vector<uint8_t>(extracted.begin(), extracted.end()), document.iccProfile);
    }
  }
  // With OpenEXR the profile is dropped without an error: the write succeeds, the read finds none
  // and the samples are unchanged.
  EngineDocument floats = patternDocument(5, 4, true, 32, false);
  floats.iccProfile = testProfile("RGB ");
  std::string error;
  ASSERT_TRUE(writeImageFile(path("dropped.exr"), floats, error)) << error;
  EngineDocument read;
  ASSERT_TRUE(readImageFile(path("dropped.exr"), read, error)) << error;
  EXPECT_TRUE(read.iccProfile.empty());
  EXPECT_TRUE(read.pixels == floats.pixels);
}

TEST_F(ImageFiles, IntegerDocumentsWriteToExrOnTheScaleWhereFullIsOne) {
  EngineDocument document = makeDocument(3, 1, kPiModeRgb48);
  // Divided by 32768, a power of two, these become 0, 0.5 and 1 without rounding, so the floats
  // can be compared exactly.
  const double values[] = {0, 16384, 32768};
  for (int32_t x = 0; x < 3; ++x)
    for (int plane = 0; plane < 3; ++plane) writeDocumentSample(document, x, 0, plane, values[x]);
  std::string error;
  ASSERT_TRUE(writeImageFile(path("scaled.exr"), document, error)) << error;
  EngineDocument read;
  ASSERT_TRUE(readImageFile(path("scaled.exr"), read, error)) << error;
  ASSERT_EQ(read.depth, 32);
  for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(readDocumentSample(read, x, 0, 1), values[x] / 32768);
}

// Every failure names the file first and then the problem.
void expectReadFailure(const std::string& file, const std::string& problem) {
  EngineDocument document;
  std::string error;
  EXPECT_FALSE(readImageFile(file, document, error));
  // rfind with position 0 can match at the very start only, so this asks whether the message
  // begins with the file's name.
  EXPECT_EQ(error.rfind(file + ": ", 0), 0u) << error;
  EXPECT_NE(error.find(problem), std::string::npos) << error;
}

TEST_F(ImageFiles, BadFilesGiveAnErrorThatNamesTheFileAndTheProblem) {
  writeBytes(path("empty.png"), {});
  expectReadFailure(path("empty.png"), "the file is empty");
  writeBytes(path("text.png"), {'h', 'e', 'l', 'l', 'o', '\n'});
  expectReadFailure(path("text.png"), "not a PNG, TIFF, OpenEXR or JPEG file");
  expectReadFailure(path("missing.tif"), "cannot open the file");
  std::filesystem::create_directory(path("folder.png"));
  expectReadFailure(path("folder.png"), "a folder, not a picture file");

  // The table of problems below goes by the same index, so both must keep one order. The write
  // passes true for colour, which agrees with the rows here.
  const Shape shapes[] = {
      {".png", true, 8, false}, {".tif", true, 16, false}, {".exr", true, 32, false}, {".jpg", true, 8, false}};
  // libtiff writes the directory last, so a cut TIFF has none.
  const char* problems[] = {"damaged PNG", "not a readable TIFF", "damaged or unreadable OpenEXR",
                            "damaged or truncated JPEG"};
  for (size_t i = 0; i < std::size(shapes); ++i) {
    SCOPED_TRACE(describe(shapes[i]));
    const std::string whole = path(std::string("whole") + shapes[i].extension);
    std::string error;
    ASSERT_TRUE(writeImageFile(whole, patternDocument(200, 150, true, shapes[i].depth, false), error)) << error;
    std::vector<uint8_t> bytes = fileBytes(whole);
    // Keeping the first two thirds leaves the signature in place, so a cut file is still
    // recognised and fails inside its own format's reader.
    bytes.resize(bytes.size() * 2 / 3);
    const std::string cut = path(std::string("cut") + shapes[i].extension);
    writeBytes(cut, bytes);
    expectReadFailure(cut, problems[i]);
  }
}

TEST_F(ImageFiles, ColourModelsWithoutADocumentAreRefusedBySaying) {
  REQUIRE_IMAGEMAGICK();
  // Each row is two pairs: convert's arguments with the output name, then the expected problem,
  // whose second string is filler.
  const std::pair<const char*, const char*> cases[][2] = {
      {{"-size 4x3 xc:red -colorspace CMYK", "cmyk.tif"}, {"CMYK TIFF images are not supported", ""}},
      {{"-size 4x3 xc:red -colorspace Lab", "lab.tif"}, {"TIFF colour model 8 is not supported", ""}},
      {{"-size 4x3 xc:red -colorspace CMYK", "cmyk.jpg"}, {"CMYK JPEG images are not supported", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0].second);
    std::string output;
    ASSERT_TRUE(runCommand(std::string("convert ") + c[0].first + " '" + path(c[0].second) + "'", output));
    expectReadFailure(path(c[0].second), c[1].first);
  }
}

TEST_F(ImageFiles, WritesTheFormatCannotHoldAreRefusedBySaying) {
  struct Case {
    const char* name;
    EngineDocument document;
    const char* problem;
  };
  // Where a format cannot hold the document, the write must refuse rather than reduce 16 bits to 8
  // or drop the alpha. A missing parent folder is an error too; the writer is not expected to
  // create it.
  const Case cases[] = {
      {"deep.jpg", patternDocument(2, 2, true, 16, false), "JPEG holds 8-bit samples only"},
      {"clear.jpg", patternDocument(2, 2, true, 8, true), "JPEG holds no transparency"},
      {"float.png", patternDocument(2, 2, false, 32, false), "PNG holds no floating-point samples"},
      {"picture.gif", patternDocument(2, 2, true, 8, false), "unknown image format"},
      {"no/such/folder/x.tif", patternDocument(2, 2, true, 8, false), "cannot create the file"},
      {"empty.png", EngineDocument{}, "do not match its size"},
  };
  for (const Case& c : cases) {
    const std::string file = path(c.name);
    std::string error;
    EXPECT_FALSE(writeImageFile(file, c.document, error)) << c.name;
    EXPECT_EQ(error.rfind(file + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
  }
}

TEST_F(ImageFiles, MasksAreGreyImagesOfTheDocumentsSize) {
  const EngineDocument grey = patternDocument(6, 4, false, 8, false);
  std::string error;
  ASSERT_TRUE(writeImageFile(path("mask.png"), grey, error)) << error;
  std::vector<uint8_t> mask;
  ASSERT_TRUE(readMaskFile(path("mask.png"), 6, 4, mask, error)) << error;
  // An 8-bit grey document holds one byte a pixel, so the mask is its 6 x 4 = 24 bytes unchanged.
  EXPECT_EQ(mask, grey.pixels);

  // Emptied first, so that the check below shows the refused read left nothing behind, instead of
  // finding the 24 bytes of the good one.
  mask.clear();
  EXPECT_FALSE(readMaskFile(path("mask.png"), 7, 4, mask, error));
  EXPECT_EQ(error, path("mask.png") + ": the mask is 6 x 4 but the image is 7 x 4");
  EXPECT_TRUE(mask.empty());

  // Each document breaks one rule, on colour, depth or transparency, and has the right size, so
  // the size check cannot be what refuses it.
  for (const auto& [name, document] : {std::pair{"rgb.png", patternDocument(6, 4, true, 8, false)},
                                       std::pair{"deep.png", patternDocument(6, 4, false, 16, false)},
                                       std::pair{"clear.png", patternDocument(6, 4, false, 8, true)}}) {
    ASSERT_TRUE(writeImageFile(path(name), document, error)) << error;
    EXPECT_FALSE(readMaskFile(path(name), 6, 4, mask, error)) << name;
    EXPECT_EQ(error, path(name) + ": a selection mask must be an 8-bit grey image without transparency");
  }
  EXPECT_FALSE(readMaskFile(path("none.png"), 6, 4, mask, error));
  EXPECT_EQ(error.rfind(path("none.png") + ": cannot open", 0), 0u) << error;
}

}  // namespace

}  // namespace corvantix::hosts
