// preset --save: a settings file written from the command line, read back by preset, --preset
// and catalog, with the thumbnail of the filtered picture.
#include <cmath>

#include "hosts/imagefiles/ImageFiles.h"
#include "tests/cli/CliFixture.h"

namespace corvantix::hosts {

namespace {

using namespace cli_test;

// Saves settings files with preset --save and checks them by feeding them back to the same program
// through preset, apply and catalog. The table below pairs each --set text with the line expected
// in the listing, and setOptions joins the same table into one option string, so saving, listing
// and rendering are held against one set of values. Thumbnails are extracted again and compared
// with crops of a picture that apply filtered under the same settings. The runs of one test share
// a work folder and a cache folder, so later commands see what earlier ones left.
struct Assignment {
  const char* set;     // as --set takes it
  // A float is listed as stored, widened to double: -0.3 has no exact float and is listed as
  // -0.30000001192092896, while 0.25 comes back unchanged.
  const char* listed;  // the line preset prints for it
};

// One of each kind of value; the floats are ones the file holds exactly.
constexpr Assignment kAssignments[] = {
    {"sun radius=44", "\"sun radius\" = 44"},   {"sun red=200", "\"sun red\" = 200"},
    {"vortices=false", "\"vortices\" = false"}, {"sun type=eclipse", "\"sun type\" = eclipse"},
    {"glue=screen", "\"glue\" = screen"},       {"flare X=-0.3", "\"flare X\" = -0.30000001192092896"},
    {"X center=0.25", "\"X center\" = 0.25"},   {"random seed=7", "\"random seed\" = 7"},
};

// Each assignment is quoted whole because names such as sun radius hold a space. Every option
// starts with a space, so callers append the result straight after a word.
std::string setOptions() {
  std::string options;
  for (const Assignment& assignment : kAssignments) options += " --set " + quote(assignment.set);
  return options;
}

class CliPresetSaveTest : public CliFixture {
 protected:
  // Left half dark blue, right half light: the left square and the centred one differ.
  static EngineDocument halves(int32_t width, int32_t height) {
    // For 300 by 120 the edge lies at column 150: columns 0 to 149 get 10, 10, 120 and the rest
    // 230, 190, 150.
    EngineDocument document = makeDocument(width, height, kPiModeRgb);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        for (int plane = 0; plane < 3; ++plane)
          writeDocumentSample(document, x, y, plane, x < width / 2 ? (plane == 2 ? 120 : 10) : 230 - 40 * plane);
    return document;
  }
  void writePicture(const std::string& name, const EngineDocument& document) const {
    std::string error;
    ASSERT_TRUE(writeImageFile((work() / name).string(), document, error)) << error;
  }
  // Takes a full path, where writePicture takes a name in the work folder. A function that returns
  // a value cannot use ASSERT, so a failed read is noted and the test runs on.
  EngineDocument readPicture(const fs::path& path) const {
    EngineDocument document;
    std::string error;
    EXPECT_TRUE(readImageFile(path.string(), document, error)) << error;
    return document;
  }
  // How far the thumbnail lies from a square of the picture, sampled at its pixel centres.
  static double meanDistance(const EngineDocument& thumbnail, const EngineDocument& picture, int left, int top,
                             int side) {
    // Every fourth thumbnail pixel is compared with the picture at the same relative place. Pixel
    // x has its centre at (2x + 1) / 256 of the side: for a side of 120, x = 64 reads column left
    // + 60. The largest factor is 249 / 256, so the reading stays inside the square.
    double sum = 0;
    for (int y = 0; y < 128; y += 4)
      for (int x = 0; x < 128; x += 4)
        for (int plane = 0; plane < 3; ++plane)
          sum += std::abs(
              readDocumentSample(thumbnail, x, y, plane) -
              readDocumentSample(picture, left + (2 * x + 1) * side / 256, top + (2 * y + 1) * side / 256, plane));
    // The sum covers three channels but is divided by the 1024 points alone, so the result is the
    // channels' differences added up: 24 means 8 levels per channel.
    return sum / (32 * 32);
  }
  // The thumbnail beside the largest centred square and the left square of the picture.
  void expectCentredSquare(const std::string& preset, const fs::path& filtered) const {
    const Outcome shown = run("preset " + preset + " --thumbnail thumbnail.png " + withPlugin());
    ASSERT_EQ(shown.code, 0) << shown.err;
    const EngineDocument thumbnail = readPicture(work() / "thumbnail.png"), picture = readPicture(filtered);
    ASSERT_EQ(thumbnail.width, 128);
    // For 300 by 120 the side is 120 and the centred square starts at column 90, so the edge at
    // 150 runs through its middle, while the left square ends at column 119 and is dark blue
    // before filtering.
    const int side = std::min(picture.width, picture.height);
    const double centred =
        meanDistance(thumbnail, picture, (picture.width - side) / 2, (picture.height - side) / 2, side);
    // JPEG and the resampling filter leave a few levels per channel.
    EXPECT_LT(centred, 24.0) << preset;
    // The second check needs a picture that is not square: with equal sides both squares start at
    // 0, 0 and one distance can never be under a quarter of the other.
    EXPECT_LT(centred, meanDistance(thumbnail, picture, 0, 0, side) / 4) << preset << ": not the left square";
  }
};

TEST_F(CliPresetSaveTest, TheSavedFileListsTheValuesSetAndRendersAsTheyDo) {
  writePicture("in.png", halves(48, 32));
  const Outcome saved = run("preset --save warm.r4u" + setOptions() + " " + withPlugin());
  ASSERT_EQ(saved.code, 0) << saved.err;
  EXPECT_EQ(saved.err, "");
  const Outcome listed = run("preset warm.r4u " + withPlugin());
  ASSERT_EQ(listed.code, 0) << listed.err;
  // The line break is part of the search, so a listed 440 would not pass for 44.
  for (const Assignment& assignment : kAssignments)
    EXPECT_NE(listed.out.find(std::string(assignment.listed) + "\n"), std::string::npos) << assignment.listed << " in\n"
                                                                                         << listed.out;

  ASSERT_EQ(run("apply in.png by-preset.png --preset warm.r4u " + withPlugin()).code, 0);
  ASSERT_EQ(run("apply in.png by-set.png" + setOptions() + " " + withPlugin()).code, 0);
  const EngineDocument byPreset = readPicture(work() / "by-preset.png"), bySet = readPicture(work() / "by-set.png");
  EXPECT_TRUE(byPreset.pixels == bySet.pixels) << "pixel for pixel";
  // Two runs that both left the picture untouched would also match each other, so the result must
  // differ from the input too.
  EXPECT_FALSE(byPreset.pixels == readPicture(work() / "in.png").pixels) << "the sun is there";

  // A preset and an action under the --set values, as for a filter run.
  ASSERT_EQ(run("apply in.png r.png --preset warm.r4u --set 'sun radius=12' --record r.json " + withPlugin()).code, 0);
  // Three layers meet here. The radius 12 from the action beats the preset's 44, and glue=add
  // beats the screen held by both files. The sun type, not named on this command line, must
  // survive from below.
  const Outcome layered =
      run("preset --save layered.r4u --preset warm.r4u --action r.json --set 'glue=add' " + withPlugin());
  ASSERT_EQ(layered.code, 0) << layered.err;
  const Outcome relisted = run("preset layered.r4u " + withPlugin());
  for (const char* line : {"\"sun radius\" = 12\n", "\"glue\" = add\n", "\"sun type\" = eclipse\n"})
    EXPECT_NE(relisted.out.find(line), std::string::npos) << line << " in\n" << relisted.out;
}

TEST_F(CliPresetSaveTest, TheThumbnailIsTheCentredSquareOfThePictureOrOfTheSampleFiltered) {
  writePicture("wide.png", halves(300, 120));
  const std::string settings = " --set 'X center=0.25' --set glue=screen " + withPlugin();
  // Both commands get the same settings string, so the thumbnail can be held against a crop of the
  // whole filtered picture.
  ASSERT_EQ(run("preset --save wide.r4u --picture wide.png" + settings).code, 0);
  ASSERT_EQ(run("apply wide.png wide-out.png" + settings).code, 0);
  expectCentredSquare("wide.r4u", work() / "wide-out.png");

  // Without --picture, the sample picture that comes with the program.
  const fs::path sample = program.parent_path() / "../share/corvantix/dusk-landscape.png";
  ASSERT_TRUE(fs::exists(sample));
  ASSERT_EQ(run("preset --save sample.r4u" + settings).code, 0);
  ASSERT_EQ(run("apply " + quote(sample.string()) + " sample-out.png" + settings).code, 0);
  expectCentredSquare("sample.r4u", work() / "sample-out.png");
}

// The run with 41 fills the cache, the save with 5 must not replace it, and --last then has to
// record 41. The order of the three runs is the test.
TEST_F(CliPresetSaveTest, SavingLeavesTheLastSettingsOfTheUsersRunsAlone) {
  writePicture("in.png", halves(8, 8));
  ASSERT_EQ(run("apply in.png a.png --set 'sun radius=41' " + withPlugin()).code, 0);
  ASSERT_EQ(run("preset --save other.r4u --set 'sun radius=5' " + withPlugin()).code, 0);
  ASSERT_EQ(run("apply in.png b.png --last --record b.json " + withPlugin()).code, 0);
  EXPECT_NE(slurp(work() / "b.json").find("\"value\": 41"), std::string::npos) << slurp(work() / "b.json");
}

TEST_F(CliPresetSaveTest, CatalogListsTheSavedFile) {
  fs::create_directories(work() / "presets");
  ASSERT_EQ(run("preset --save presets/golden.r4u --set glue=screen " + withPlugin()).code, 0);
  const Outcome outcome = run("catalog presets page.html");
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_NE(slurp(work() / "page.html").find("golden"), std::string::npos);
  // The catalog puts the thumbnail in web_images beside the page, named after the settings file.
  EXPECT_TRUE(fs::exists(work() / "web_images" / "golden.jpg"));
}

TEST_F(CliPresetSaveTest, WhatCannotBeSavedIsRefusedAndNothingIsWritten) {
  writePicture("in.png", halves(8, 8));
  ASSERT_EQ(run("preset --save kept.r4u " + withPlugin()).code, 0);
  const std::string kept = slurp(work() / "kept.r4u");
  // Refusals of the command line exit with 2, a picture that cannot be read with 1. The ./kept.r4u
  // case shows that two spellings of one file are recognised as the same file.
  const struct {
    const char* arguments;
    int code;
    const char* message;
  } cases[] = {
      {"preset --save warm.txt", 2, "--save warm.txt: a settings file's name ends in .r4u"},
      {"preset --save .r4u", 2, "a settings file's name ends in .r4u"},
      {"preset --save kept.r4u --preset kept.r4u", 2, "it would replace the settings file it reads, kept.r4u"},
      {"preset --save ./kept.r4u --set glue=add --preset kept.r4u", 2, "it would replace the settings file"},
      {"preset kept.r4u --set glue=add", 2, "--set goes with preset --save"},
      {"preset kept.r4u --picture in.png", 2, "--picture goes with preset --save"},
      {"preset --save new.r4u --thumbnail t.png", 2, "--thumbnail does not go with --save"},
      {"preset --save new.r4u kept.r4u", 2, "unexpected argument kept.r4u after the command preset"},
      {"preset --save new.r4u --set 'sun radius=big'", 2, "sun radius"},
      {"preset --save new.r4u --picture missing.png", 1, "missing.png"},
      {"preset --save kept.r4u --picture kept.r4u", 2, "it would replace the picture of its thumbnail, kept.r4u"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = run(std::string(c.arguments) + " " + withPlugin());
    EXPECT_EQ(outcome.code, c.code) << c.arguments;
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << c.arguments << ": " << outcome.err;
  }
  // Several cases name kept.r4u as their target, so one comparison after the loop covers them all.
  EXPECT_EQ(slurp(work() / "kept.r4u"), kept);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(work())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"in.png", "kept.r4u"})) << "no new or temporary file";
}

}  // namespace

}  // namespace corvantix::hosts
