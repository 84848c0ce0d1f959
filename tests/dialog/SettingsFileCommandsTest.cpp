// Save (26), Load (35) and the presets page (150) through the real file dialogs, and what the
// files they write say to the corvantix program.
#include <sys/wait.h>
#include <unistd.h>

#include <QFileDialog>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dialog/CommandButtons.h"
#include "dialog/ThumbnailOpenHook.h"
#include "hosts/imagefiles/ImageFiles.h"
#include "image/PixelAccess.h"
#include "platform/ui/DialogRecords.h"
#include "platform/ui/qt/QtAccess.h"
#include "tests/dialog/FileDialogDriving.h"
#include "tests/dialog/MainDialogFixture.h"

namespace corvantix::dialog {
namespace {

namespace fs = std::filesystem;

// Single quotes make the shell started by popen take spaces and other special characters in the
// text literally. Nothing inside is escaped, so the text must hold no single quote of its own.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Runs the command through the shell and collects stderr together with stdout, so that a failing
// assertion can print what the program complained about. The status is the raw wait status from
// pclose, not the exit code: 0 means a normal exit with code 0, and other values need WIFEXITED
// and WEXITSTATUS to be read.
std::string run(const std::string& command, int& status) {
  std::string output;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return output;
  char chunk[4096];
  while (size_t got = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, got);
  status = ::pclose(pipe);
  return output;
}

// CORVANTIX_BIN names the directory that holds the program; without it the current directory is
// used.
std::string corvantixProgram() {
  const char* bin = std::getenv("CORVANTIX_BIN");
  return std::string(bin ? bin : ".") + "/corvantix";
}

// The open dialog's extra area, as the window layer knows it.
ui::Dialog* thumbnailArea(QFileDialog& fileDialog) {
  // findChildren searches all descendants, so the area is found however deeply the file dialog
  // nests it. A null result means that no widget in this file dialog belongs to a dialog of the
  // window layer.
  for (QWidget* child : fileDialog.findChildren<QWidget*>())
    if (ui::Dialog* area = ui::qt::dialogOfWidget(child)) return area;
  return nullptr;
}

struct Rgb8 {
  int red, green, blue;
};
// Red sits above bit 15, green in bits 8 to 15 and blue in bits 0 to 7: 0xFF8040 gives 255, 128,
// 64. Red is not masked, so the bits above 23 must be zero.
Rgb8 rgbOf(ui::Rgb colour) { return {int(colour >> 16), int((colour >> 8) & 0xFF), int(colour & 0xFF)}; }

// The grey ramp fills the thumbnail area: equal channels, lighter at the top.
bool showsRamp(ui::Dialog& area) {
  // Two points of the middle column are enough, a few pixels inside the area so that its border is
  // not hit. A stored picture would be taken for the ramp only if it were nearly white and grey at
  // the top and dark, with equal red and blue, at the bottom.
  const ui::Rect into = ui::controlClientArea(area, kThumbnailAreaId);
  const int x = (into.left + into.right) / 2;
  const Rgb8 top = rgbOf(ui::facePixel(area, {x, into.top + 2})),
             bottom = rgbOf(ui::facePixel(area, {x, into.bottom - 3}));
  return top.red == top.green && top.green == top.blue && bottom.red == bottom.blue && top.red >= 250 &&
         bottom.red <= 135;
}

// The thumbnail stored in a settings file, decoded.
struct StoredThumbnail {
  // The struct owns this buffer and its destructor releases it, so hand the struct on by
  // reference: a copy would hold the same pointer and release it a second time.
  ImageBuffer* pixels = newImageBuffer(128, 128, kPixelRGBA8);
  ~StoredThumbnail() { destroyImageBuffer(pixels); }
  Rgb8 at(int x, int y) const {
    const uint32_t word = readRaw8(*pixels, 0, x, y);
    return {redOf(word), greenOf(word), blueOf(word)};
  }
};
// Fills the caller's buffer and reports whether a full-size picture arrived. The width and height
// start at 0, so a read that stores no size fails the comparison with 128, and the settings that
// the call also takes room for are thrown away.
bool readStoredThumbnail(const fs::path& file, StoredThumbnail& thumbnail) {
  SettingsRecord ignored{};
  int32_t width = 0, height = 0;
  bool loaded = false;
  readSettingsFile(file.c_str(), LinkPolicy::follow, kReadThumbnailOnly, ignored, {thumbnail.pixels, &width, &height},
                   &loaded);
  return loaded && width == 128 && height == 128;
}

// The sum of the three channel differences, from 0 for equal colours to 765 for black against
// white. A limit of 24 therefore allows 8 levels per channel on average.
int distance(Rgb8 a, Rgb8 b) {
  return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
}

// The rendered preview as the dialog shows it: planar 8-bit.
struct PreviewCopy {
  std::vector<uint8_t> pixels;
  int32_t width = 0, height = 0, planeSize = 0;
  Rgb8 at(int x, int y) const {
    // The three planes follow one another, planeSize apart, and rows carry no padding. In a
    // preview 100 wide, the point (5, 2) has index 205: red is at 205, green at planeSize + 205
    // and blue at 2 * planeSize + 205.
    const size_t i = size_t(y) * size_t(width) + size_t(x);
    return {pixels[i], pixels[size_t(planeSize) + i], pixels[2 * size_t(planeSize) + i]};
  }
};
// The pixels are copied out of the session because they are compared only after the dialog has
// closed and later steps have changed the settings.
PreviewCopy copyPreview(ui::Dialog& dialog) {
  const RenderRun& run = *SessionOf(dialog).run.render;
  PreviewCopy copy;
  copy.width = run.proxyWidth;
  copy.height = run.proxyHeight;
  copy.planeSize = run.proxyPlaneSize;
  copy.pixels.assign(run.proxyPixels, run.proxyPixels + size_t(run.proxyTotalSize));
  return copy;
}

// How far the thumbnail lies from a square of the preview, sampled at its pixel centres.
double meanDistance(const StoredThumbnail& thumbnail, const PreviewCopy& preview, int left, int top, int side) {
  double sum = 0;
  // Every fourth thumbnail pixel in both directions gives 32 * 32 samples. Pixel x has its centre
  // at (x + 0.5) / 128 of the side, written in integers as (2x + 1) * side / 256: with a side of
  // 256, x = 0 reads column 1 and x = 124 reads column 249. The result stays below side, so no
  // sample leaves the square.
  for (int y = 0; y < 128; y += 4)
    for (int x = 0; x < 128; x += 4)
      sum += distance(thumbnail.at(x, y), preview.at(left + (2 * x + 1) * side / 256, top + (2 * y + 1) * side / 256));
  return sum / (32 * 32);
}

class SettingsFileCommands : public MainDialogTest {
 protected:
  void SetUp() override {
    MainDialogTest::SetUp();
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders. What an earlier process with the same id may have left is removed first, since the
    // tests rely on a folder that holds only their own files.
    folder = fs::temp_directory_path() / ("corvantix-presets-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder / "sub");
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
};

// The fields the test reads back: the value field's id and the program's name for it.
constexpr struct {
  int32_t fieldId;
  const char* name;
} kListedFields[] = {
    {86, "sun radius"}, {85, "sun cold/hot"}, {80, "spike count"}, {96, "flare count"}, {99, "flare radius"}};

// One dialog goes through four steps: save, reset, load, OK. What the first step captured is then
// held against the file's thumbnail, against the program's listing and against the program's own
// rendering, so the test covers both directions of the file and not only a round trip within the
// dialog.
TEST_F(SettingsFileCommands, APresetSavedFromTheDialogOpensWithItsThumbnailAndRendersAsTheProgramRendersIt) {
  opening.sunColdHot = 64;
  opening.spikeCount = 7;
  opening.flareCount = 12;
  opening.flareRadius = 21;
  opening.glue = 5;
  const fs::path saved = folder / "warm.r4u", shouting = folder / "COPY.R4U";
  // Taken before the dialog runs, because OK renders into the engine's document. The program is
  // later given this untouched picture, so both renderings start from the same pixels.
  const hosts::EngineDocument source = plugin.engine->document;
  std::vector<std::pair<std::string, std::string>> shown;  // name, the field's text
  PreviewCopy preview;
  EXPECT_EQ(runDialog({[&](ui::Dialog& dialog) {
                         typeInto(dialog, 86, "44");  // saved as it shows, before its commit
                         for (const auto& field : kListedFields)
                           shown.emplace_back(field.name, fieldText(dialog, field.fieldId));
                         preview = copyPreview(dialog);
                         // The handler has to be in place before the click on Save: the click
                         // returns only when the file dialog is done, which is why the lines after
                         // it can check the result at once.
                         whenFileDialog([&](QFileDialog& fileDialog) {
                           EXPECT_EQ(fileDialog.windowTitle(), "Save a settings file");
                           EXPECT_EQ(fileDialog.nameFilters(), QStringList{"Corvantix presets (*.r4u)"});
                           EXPECT_EQ(fileNameEdit(fileDialog).text(), "Corvantix settings")
                               << "offered without extension";
                           typeAndEnter(fileDialog, (folder / "warm").string());
                         });
                         click(dialog, kSaveId);
                         EXPECT_STREQ(settings(SessionOf(dialog)).settingsName, "warm.r4u");
                         EXPECT_EQ(settings(SessionOf(dialog)).settingsFolder, folder.string() + "/");
                         // The same contents under an upper-case extension show later that the
                         // thumbnail area does not depend on the case of the extension.
                         fs::copy_file(saved, shouting);
                       },
                       [](ui::Dialog& dialog) {
                         // Reset takes the 44 out of the session, so the 44 found after loading
                         // can only have come from the file.
                         click(dialog, kResetId);
                         EXPECT_NE(settings(SessionOf(dialog)).sunRadius, 44);
                       },
                       [&](ui::Dialog& dialog) {
                         StoredThumbnail stored;
                         // A failed ASSERT inside one of these lambdas returns from that lambda
                         // only, not from the test.
                         ASSERT_TRUE(readStoredThumbnail(saved, stored));
                         whenFileDialog([&](QFileDialog& fileDialog) {
                           EXPECT_EQ(fileDialog.windowTitle(), "Open a settings file");
                           EXPECT_EQ(fileDialog.directory().absolutePath().toStdString(), folder.string())
                               << "settingsFolder";
                           ui::Dialog* area = thumbnailArea(fileDialog);
                           ASSERT_NE(area, nullptr);
                           EXPECT_TRUE(showsRamp(*area)) << "before any selection";
                           const ui::Rect into = ui::controlClientArea(*area, kThumbnailAreaId);
                           const ui::Point middle{(into.left + into.right) / 2, (into.top + into.bottom) / 2};
                           // The folder comes last on purpose: by then a thumbnail has been on
                           // show, so the check proves that the ramp returns when the selection is
                           // no settings file.
                           for (const fs::path& file : {saved, shouting, folder / "sub"}) {
                             clickEntry(fileDialog, file.string());
                             const bool settingsFile = file != folder / "sub";
                             EXPECT_EQ(showsRamp(*area), !settingsFile) << file;
                             if (settingsFile) {
                               // The middle of the area shows the middle of the 128 x 128
                               // thumbnail, pixel (64, 64). The two may differ a little because
                               // the area need not have the thumbnail's size.
                               EXPECT_LE(distance(rgbOf(ui::facePixel(*area, middle)), stored.at(64, 64)), 24) << file;
                             }
                           }
                           // Selects the file again after the folder, then gives its bare name,
                           // which counts from the folder the dialog is showing.
                           clickEntry(fileDialog, saved.string());
                           typeAndEnter(fileDialog, "warm.r4u");
                         });
                         click(dialog, kLoadId);
                         EXPECT_EQ(settings(SessionOf(dialog)).sunRadius, 44);
                         EXPECT_STREQ(settings(SessionOf(dialog)).settingsName, "warm.r4u");
                         EXPECT_EQ(fieldText(dialog, 86), "44");
                         const UndoRing& ring = *SessionOf(dialog).run.undo;
                         EXPECT_EQ(ring.slots[ring.undoIndex].snapshot.sunRadius, 44) << "the load is an undo step";
                       },
                       [](ui::Dialog& dialog) { click(dialog, kOkId); }}),
            kPiNoError);

  // The thumbnail is the preview's largest centred square.
  StoredThumbnail stored;
  ASSERT_TRUE(readStoredThumbnail(saved, stored));
  // For a preview of 300 x 200 the side is 200 and the square starts at (50, 0).
  const int side = std::min(preview.width, preview.height);
  const double centred = meanDistance(stored, preview, (preview.width - side) / 2, (preview.height - side) / 2, side);
  // JPEG and the resampling filter leave a few levels per channel.
  EXPECT_LT(centred, 24.0);
  // The same measure taken from the corner must be at least four times worse, which shows that the
  // first limit is not met by just any square. This needs a preview that is not square itself:
  // with equal sides both squares coincide and the comparison fails.
  EXPECT_LT(centred, meanDistance(stored, preview, 0, 0, side) / 4) << "not the left square";

  // The program lists what the dialog showed.
  int status = 0;
  const std::string listed = run(corvantixProgram() + " preset " + quoted(saved), status);
  ASSERT_EQ(status, 0) << listed;
  for (const auto& [name, text] : shown) {
    // The line is searched for with its line end, as in "sun radius" = 44, so that a value of 440
    // would not pass for 44.
    const std::string line = std::string("\"").append(name).append("\" = ").append(text).append("\n");
    EXPECT_NE(listed.find(line), std::string::npos) << line << listed;
  }

  // And renders with it what OK rendered after opening it.
  std::string error;
  ASSERT_TRUE(hosts::writeImageFile((folder / "in.png").string(), source, error)) << error;
  const std::string applied = run(corvantixProgram() + " apply " + quoted(folder / "in.png") + " " +
                                      quoted(folder / "out.png") + " --preset " + quoted(saved),
                                  status);
  ASSERT_EQ(status, 0) << applied;
  hosts::EngineDocument programmed;
  ASSERT_TRUE(hosts::readImageFile((folder / "out.png").string(), programmed, error)) << error;
  EXPECT_EQ(programmed.width, plugin.engine->document.width);
  // Compared byte for byte. That is possible because PNG stores the pixels without loss, so
  // neither in.png nor out.png adds a difference of its own.
  EXPECT_TRUE(programmed.pixels == plugin.engine->document.pixels) << "the same picture";
}

TEST_F(SettingsFileCommands, APresetTheProgramSavedLoadsWithItsThumbnailAndShowsItsValues) {
  const fs::path saved = folder / "from-the-program.r4u";
  const std::pair<const char*, const char*> values[] = {{"sun radius", "44"},
                                                        {"sun cold/hot", "64"},
                                                        {"spike count", "7"},
                                                        {"flare count", "12"},
                                                        {"flare radius", "21"}};
  std::string assignments;
  // The path type serves only to pass the text through quoted(), which gives it back unchanged in
  // quotes, for example 'sun cold/hot=64'. The quotes are needed because the names contain spaces.
  for (const auto& [name, value] : values) assignments += " --set " + quoted(fs::path(std::string(name) + "=" + value));
  int status = 0;
  const std::string output = run(corvantixProgram() + " preset --save " + quoted(saved) + assignments, status);
  ASSERT_EQ(status, 0) << output;
  StoredThumbnail stored;
  ASSERT_TRUE(readStoredThumbnail(saved, stored));
  EXPECT_EQ(runDialog({[&](ui::Dialog& dialog) {
                         whenFileDialog([&](QFileDialog& fileDialog) {
                           ui::Dialog* area = thumbnailArea(fileDialog);
                           ASSERT_NE(area, nullptr);
                           // Entering a folder's path moves the dialog there and leaves it open;
                           // only the file's path at the end of this handler closes it.
                           typeAndEnter(fileDialog, folder.string());  // into the folder, as a user goes there
                           clickEntry(fileDialog, saved.string());
                           EXPECT_FALSE(showsRamp(*area)) << "the file's thumbnail";
                           const ui::Rect into = ui::controlClientArea(*area, kThumbnailAreaId);
                           const ui::Point middle{(into.left + into.right) / 2, (into.top + into.bottom) / 2};
                           EXPECT_LE(distance(rgbOf(ui::facePixel(*area, middle)), stored.at(64, 64)), 24);
                           typeAndEnter(fileDialog, saved.string());
                         });
                         click(dialog, kLoadId);
                         EXPECT_STREQ(settings(SessionOf(dialog)).settingsName, "from-the-program.r4u");
                         for (const auto& field : kListedFields) {
                           for (const auto& [name, value] : values) {
                             // Compares the text of the names, not the pointers. A listed field
                             // without a partner among the values would be passed over without a
                             // check, so the two tables have to be extended together.
                             if (field.name == std::string(name)) {
                               EXPECT_EQ(fieldText(dialog, field.fieldId), value) << name;
                             }
                           }
                         }
                       },
                       [](ui::Dialog& dialog) { click(dialog, kOkId); }}),
            kPiNoError);
  EXPECT_EQ(keptSettings().sunRadius, 44);
}

// Both file dialogs are rejected, yet the session's name changes each time: the empty name becomes
// the default one, and sunrise.txt is offered as sunrise and kept as sunrise.r4u. The extension is
// thus settled before the user answers.
TEST_F(SettingsFileCommands, TheEmptyNameIsSavedAsCorvantixSettingsAndTheExtensionStaysEvenWhenCancelled) {
  std::strcpy(opening.settingsName, "");
  EXPECT_EQ(runDialog({[&](ui::Dialog& dialog) {
                         whenFileDialog([](QFileDialog& fileDialog) {
                           EXPECT_EQ(fileNameEdit(fileDialog).text(), "Corvantix settings");
                           fileDialog.reject();
                         });
                         click(dialog, kSaveId);
                         EXPECT_STREQ(settings(SessionOf(dialog)).settingsName, "Corvantix settings.r4u");
                         std::strcpy(settings(SessionOf(dialog)).settingsName, "sunrise.txt");
                         whenFileDialog([](QFileDialog& fileDialog) {
                           EXPECT_EQ(fileNameEdit(fileDialog).text(), "sunrise");
                           fileDialog.reject();
                         });
                         click(dialog, kSaveId);
                         EXPECT_STREQ(settings(SessionOf(dialog)).settingsName, "sunrise.r4u");
                       },
                       [](ui::Dialog& dialog) { click(dialog, kOkId); }}),
            kPiNoError);
  EXPECT_TRUE(fs::is_empty(folder / "sub"));
}

// The shell's "open" is the first xdg-open on the path: this one notes what it was asked to open.
class PresetsPage : public SettingsFileCommands {
 protected:
  void SetUp() override {
    SettingsFileCommands::SetUp();
    fs::create_directories(folder / "bin");
    // printf without a line end makes the file's contents equal to the argument, so the test can
    // compare them with the page's path directly. The stream is a temporary that closes at the end
    // of this statement, so the script is complete before anything runs it.
    std::ofstream(folder / "bin/xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > " << quoted(folder / "opened") << "\n";
    fs::permissions(folder / "bin/xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    // The old value is kept because the environment belongs to the whole process and would
    // otherwise reach the tests that run afterwards.
    oldPath = path ? path : "";
    ::setenv("PATH", ((folder / "bin").string() + ":" + oldPath).c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", oldPath.c_str(), 1);
    SettingsFileCommands::TearDown();
  }
  std::string oldPath;
};

// Two file dialogs follow each other, the first for the source folder and the second for the page.
// The ampersand in one preset's name is there to show that names are escaped in the HTML.
TEST_F(PresetsPage, ThePageOfAFolderOfPresetsIsWrittenThenOpenedAndPassesTidy) {
  const fs::path presets = folder / "presets", page = folder / "site" / "page.html";
  fs::create_directories(presets);
  fs::create_directories(page.parent_path());
  const SettingsRecord defaults = defaultSettings();
  for (const char* name : {"A&B.r4u", "plain.r4u"})
    ASSERT_EQ(writeSettingsFile((presets / name).c_str(), LinkPolicy::follow, defaults, nullptr), 0);
  EXPECT_EQ(runDialog({[&](ui::Dialog& dialog) {
                         // A copy of the whole ring, compared byte by byte after the command, so
                         // that neither a slot nor an index may have moved.
                         const UndoRing ring = *SessionOf(dialog).run.undo;
                         whenFileDialog([&](QFileDialog& source) {
                           EXPECT_EQ(source.windowTitle(), "Choose any file in the source folder");
                           EXPECT_NE(thumbnailArea(source), nullptr) << "the open dialog with the thumbnail";
                           // Registered from within the first handler, and before that handler's
                           // typeAndEnter, because accepting the source file is what brings up the
                           // page dialog.
                           whenFileDialog([&](QFileDialog& pageDialog) {
                             EXPECT_EQ(pageDialog.windowTitle(), "Save an HTML page");
                             EXPECT_EQ(pageDialog.nameFilters(), QStringList{"HTML files (*.html)"});
                             EXPECT_EQ(fileNameEdit(pageDialog).text(), "Corvantix presets.html");
                             typeAndEnter(pageDialog, page.string());
                           });
                           typeAndEnter(source, (presets / "plain.r4u").string());
                         });
                         click(dialog, kPresetsPageId);
                         EXPECT_EQ(settings(SessionOf(dialog)).sourceFolder, presets.string() + "/");
                         EXPECT_EQ(settings(SessionOf(dialog)).exportFolder, page.parent_path().string() + "/");
                         EXPECT_EQ(std::memcmp(&ring, SessionOf(dialog).run.undo, sizeof ring), 0) << "no undo step";
                       },
                       [](ui::Dialog& dialog) { click(dialog, kOkId); }}),
            kPiNoError);
  ASSERT_TRUE(fs::exists(page));
  std::ifstream opened(folder / "opened");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(opened), {}), page.string()) << "shown in the browser";
  std::stringstream text;
  text << std::ifstream(page).rdbuf();
  EXPECT_NE(text.str().find("A&amp;B"), std::string::npos);
  EXPECT_TRUE(fs::exists(page.parent_path() / "web_images" / "plain.jpg"));
  int status = 0;
  const std::string findings = run("tidy -q -e " + quoted(page), status);
  // tidy exits with 0 when it finds nothing, 1 for warnings and 2 for errors, so warnings are let
  // through. A shell that cannot find tidy returns 127 and fails here as well.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 2) << findings;
  EXPECT_EQ(findings.find("Error:"), std::string::npos) << findings;
}

}  // namespace
}  // namespace corvantix::dialog
