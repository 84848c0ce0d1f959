// What a photograph says of itself (EXIF, XMP, IPTC, PNG text, its resolution) through the
// corvantix program, read back by exiftool, and the pixels of files that carry it.
#include "ImageFileTestSupport.h"

namespace corvantix::hosts {

namespace {

// The text must hold no single quote of its own, since that would end the shell's quoting early.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Goes by whether the command succeeds; the version it prints is dropped.
bool haveExiftool() {
  std::string output;
  return runCommand("exiftool -ver", output);
}

// A macro because GTEST_SKIP returns from the function it stands in: within a helper it would
// leave only the helper, and the test would run on.
#define REQUIRE_EXIFTOOL() \
  if (!haveExiftool()) GTEST_SKIP() << "exiftool is not installed (scripts/bootstrap brings it)"

// exiftool's values of these tags, one a line, "-" for a missing one.
std::string tagsOf(const std::string& file, const std::string& tags) {
  // -s3 prints bare values without tag names, and -f keeps a line for a missing tag, so the lines
  // stay in step with the tags asked for. The command's own result is not looked at: a failed run
  // shows as values that differ from the expected ones.
  std::string values;
  runCommand("exiftool -s3 -f " + tags + " " + quoted(file), values);
  return values;
}

// The order here is the order of the lines in kPhotographersValues, so a tag added to one needs
// its value at the same place in the other.
constexpr const char* kPhotographersTags =
    "-DateTimeOriginal -Artist -Copyright -XResolution -YResolution -ResolutionUnit -XMP-dc:Creator -IPTC:Keywords";
// "inches" is exiftool's wording for the unit; with -n it would print the number stored instead.
constexpr const char* kPhotographersValues =
    "2026:05:01 10:11:12\nAda Lovelace\n(c) Ada Lovelace\n300\n300\ninches\nAda\nsunset\n";

class Metadata : public ImageFileTest {
 protected:
  // A 64 x 48 photograph at 300 dpi as a camera and a cataloguing program leave it.
  std::string taggedPhoto(const std::string& name, const std::string& extraTags = "") {
    // The picture is made afresh on each call, so a name used twice gives a new file. extraTags
    // come after the fixed tags and go to the shell as they are, so the caller quotes them. The
    // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    const std::string file = path(name);
    std::string output;
    EXPECT_TRUE(runCommand("convert -size 64x48 gradient:navy-orange -density 300 -units PixelsPerInch " + quoted(file),
                           output));
    EXPECT_TRUE(
        runCommand("exiftool -q -q -overwrite_original -Make=Canon '-Model=EOS R5' "
                   "'-DateTimeOriginal=2026:05:01 10:11:12' '-Artist=Ada Lovelace' "
                   "'-Copyright=(c) Ada Lovelace' -XResolution=300 -YResolution=300 -ResolutionUnit=inches "
                   "-XMP-dc:Creator=Ada -IPTC:Keywords=sunset " +
                       extraTags + " " + quoted(file),
                   output))
        << file;
    return file;
  }
  // True when the program succeeds; what it printed is dropped, so a failing test shows only the
  // arguments.
  bool corvantix(const std::string& arguments) {
    std::string output;
    return runCommand(quoted(corvantixProgram()) + " " + arguments, output);
  }
};

// Each photograph goes through the program twice, once alone with a changed setting and once in a
// batch of all three formats, and both results must give the same tags as the source.
TEST_F(Metadata, ThePhotographersTagsSurviveApplyAndABatchInEveryFormatThatHoldsThem) {
  REQUIRE_IMAGEMAGICK();
  REQUIRE_EXIFTOOL();
  std::filesystem::create_directory(path("batch"));
  std::string batch;
  for (const char* extension : {".png", ".tif", ".jpg"}) {
    const std::string photo = taggedPhoto(std::string("photo") + extension);
    // Checks the source first: if exiftool could not store a tag in this format, the later
    // comparison would blame the program for it.
    ASSERT_EQ(tagsOf(photo, kPhotographersTags), kPhotographersValues) << "the test photograph";
    ASSERT_TRUE(corvantix("apply " + quoted(photo) + " " + quoted(path(std::string("applied") + extension)) +
                          " --set glue=screen"));
    // Each name brings its own leading space, so the list can follow "apply" directly.
    batch += " " + quoted(photo);
  }
  ASSERT_TRUE(corvantix("apply" + batch + " --out-dir " + quoted(path("batch"))));
  for (const char* extension : {".png", ".tif", ".jpg"})
    for (const std::string& written :
         {path(std::string("applied") + extension), path(std::string("batch/photo") + extension)}) {
      SCOPED_TRACE(written);
      EXPECT_EQ(tagsOf(written, kPhotographersTags), kPhotographersValues);
      EXPECT_EQ(tagsOf(written, "-Make -Model -ImageWidth -ImageHeight"), "Canon\nEOS R5\n64\n48\n");
    }
  // The resolution of the format itself, beside the EXIF one.
  EXPECT_EQ(tagsOf(path("applied.png"), "-PNG:PixelsPerUnitX -PNG:PixelUnits"), "11811\nmeters\n");
  // PNG counts pixels a metre, hence the 11811 above: 300 / 0.0254 = 11811.02, rounded. JFIF can
  // hold the 300 an inch as it is.
  EXPECT_EQ(tagsOf(path("applied.jpg"), "-JFIF:XResolution -JFIF:ResolutionUnit"), "300\ninches\n");
}

// Turned upright on reading, the picture is written with orientation 1 and its new sides.
TEST_F(Metadata, ATurnedPhotographSaysItIsUprightAndGivesItsNewSides) {
  // Orientation 6 asks for a quarter turn, so 64 x 48 becomes 48 x 64. The sides are checked both
  // in the EXIF tags and in the JPEG itself, as either could keep the old ones.
  REQUIRE_IMAGEMAGICK();
  REQUIRE_EXIFTOOL();
  const std::string photo =
      taggedPhoto("turned.jpg", "-n -Orientation=6 -XMP-tiff:Orientation=6 -ExifImageWidth=64 -ExifImageHeight=48");
  ASSERT_TRUE(corvantix("apply " + quoted(photo) + " " + quoted(path("upright.jpg"))));
  EXPECT_EQ(tagsOf(path("upright.jpg"),
                   "-n -EXIF:Orientation -XMP-tiff:Orientation -ExifImageWidth -ExifImageHeight "
                   "-File:ImageWidth -File:ImageHeight -Artist"),
            "1\n1\n48\n64\n48\n64\nAda Lovelace\n");
}

TEST_F(Metadata, PngTextChunksAreKept) {
  REQUIRE_IMAGEMAGICK();
  REQUIRE_EXIFTOOL();
  // The sun sign lies outside Latin-1, the character set of PNG's plain tEXt chunk, so this
  // comment survives only if international text is kept too.
  const std::string photo = taggedPhoto("texts.png", "'-PNG:Title=Dusk over the bay' '-PNG:Comment=Ünïcode ☀'");
  ASSERT_TRUE(corvantix("apply " + quoted(photo) + " " + quoted(path("out.png"))));
  EXPECT_EQ(tagsOf(path("out.png"), "-PNG:Title -PNG:Comment"), "Dusk over the bay\nÜnïcode ☀\n");
}

// exiv2 rewrites a TIFF's directories: the strips must still hold the same samples.
TEST_F(Metadata, FilesCarryingMetadataKeepEverySample) {
  REQUIRE_IMAGEMAGICK();
  REQUIRE_EXIFTOOL();
  struct Case {
    const char* extension;
    bool colour;
    int16_t depth;
    bool alpha;
  };
  for (const Case& c : {Case{".png", true, 16, true}, Case{".tif", true, 16, true}, Case{".tif", false, 32, false},
                        Case{".tif", true, 8, false}}) {
    SCOPED_TRACE(std::string(c.extension) + " " + std::to_string(c.depth));
    // Only the metadata of this photograph is used. Its 64 x 48 pixels give way to a 130 x 70
    // pattern, so the sizes read at the end also show that the tags did not bring the old sides
    // along.
    const std::string photo = taggedPhoto(std::string("source") + c.extension);
    EngineDocument read;
    PictureDetails details;
    std::string error;
    ASSERT_TRUE(readImageFile(photo, read, error, {}, &details)) << error;
    // Without this the case could pass with no metadata to carry.
    ASSERT_FALSE(details.metadata.exif.empty());
    const EngineDocument document = patternDocument(130, 70, c.colour, c.depth, c.alpha);
    WriteOptions options;
    // The options hold a pointer, so details has to outlive the write.
    options.metadata = &details.metadata;
    const std::string written = path(std::string("written") + c.extension);
    ASSERT_TRUE(writeImageFile(written, document, error, options)) << error;
    EngineDocument again;
    ASSERT_TRUE(readImageFile(written, again, error)) << error;
    EXPECT_TRUE(again.pixels == document.pixels);
    EXPECT_EQ(tagsOf(written, "-Artist -ImageWidth -ImageHeight"), "Ada Lovelace\n130\n70\n");
  }
}

TEST_F(Metadata, JpegQualityDecidesTheSizeAndCompressionDoesNot) {
  REQUIRE_IMAGEMAGICK();
  const std::string photo = path("photo.png");
  std::string output;
  ASSERT_TRUE(runCommand("convert -seed 3 -size 320x240 plasma: -depth 8 " + quoted(photo), output));
  // The sizes stand in the order of the options below, and their count names the next file: q0.jpg
  // is quality 30, q1.jpg the default, q2.jpg quality 100, q3.jpg --compression none and q4.jpg
  // quality 95.
  std::vector<size_t> sizes;
  for (const char* options : {"--quality 30", "", "--quality 100", "--compression none", "--quality=95"}) {
    const std::string out = path("q" + std::to_string(sizes.size()) + ".jpg");
    ASSERT_TRUE(corvantix("apply " + quoted(photo) + " " + quoted(out) + " " + options)) << options;
    sizes.push_back(fileBytes(out).size());
  }
  EXPECT_LT(sizes[0], sizes[1]);
  EXPECT_LT(sizes[1], sizes[2]);
  EXPECT_EQ(sizes[3], sizes[1]) << "--compression is not JPEG's";
  // Compares whole files rather than sizes; this also covers the --quality=95 spelling beside the
  // one with a space.
  EXPECT_EQ(fileBytes(path("q4.jpg")), fileBytes(path("q1.jpg"))) << "95 is the default";
}

}  // namespace

}  // namespace corvantix::hosts
