// A preset saved in the dialog gives, through `corvantix apply --preset`, the picture the
// dialog's OK gave: the sun stays on the pixel the dialog drew it on.
#include <unistd.h>

#include <QFileDialog>
#include <cstdio>
#include <filesystem>

#include "dialog/CommandButtons.h"
#include "hosts/imagefiles/ImageFiles.h"
#include "tests/dialog/FileDialogDriving.h"
#include "tests/dialog/MainDialogFixture.h"

namespace corvantix::dialog {
namespace {

namespace fs = std::filesystem;

// Single quotes keep a path with spaces one word for the shell that popen starts. The path must
// hold no single quote itself.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Gives -1 if the pipe can't be opened, else the wait status from pclose, which is 0 only when the
// program exits with 0. Error output is joined to output, so a failed assertion can print the
// reason.
int runProgram(const std::string& arguments, std::string& output) {
  const char* bin = std::getenv("CORVANTIX_BIN");
  FILE* pipe = ::popen((std::string(bin ? bin : ".") + "/corvantix " + arguments + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char chunk[4096];
  while (size_t got = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, got);
  return ::pclose(pipe);
}

class DialogPreset : public MainDialogTest {
 protected:
  void SetUp() override {
    MainDialogTest::SetUp();
    // The process id and the test name keep test runs that go on at the same time out of each
    // other's folder.
    folder = fs::temp_directory_path() / ("corvantix-dialog-preset-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
};

// 640 x 0.65f is 416, where the centre in 65536ths, 0.649993896484375, gives 415.
TEST_F(DialogPreset, ThePresetRendersThePictureOfTheDialogsOk) {
  for (const float x : {0.65f, 0.3f, 0.771f}) {
    opening.xCenter = x;
    opening.yCenter = 1 - x;
    plugin.engine->document = hosts::rampDocument(640, 40, kPiModeRgb);
    // Copied before the dialog runs, since OK draws the sun into the engine's document and the
    // program must start from the same pixels.
    const hosts::EngineDocument source = plugin.engine->document;
    const fs::path saved = folder / "look.r4u";
    // Without this, the preset of the round before would satisfy the exists check below.
    fs::remove(saved);
    // Two steps in one dialog session: save the preset, then press OK with the same settings. The
    // file dialog's handler is set before the click that opens it.
    EXPECT_EQ(runDialog({[&](ui::Dialog& dialog) {
                           whenFileDialog([&](QFileDialog& fileDialog) { typeAndEnter(fileDialog, saved.string()); });
                           click(dialog, kSaveId);
                         },
                         [](ui::Dialog& dialog) { click(dialog, kOkId); }}),
              kPiNoError);
    ASSERT_TRUE(fs::exists(saved));
    // Guards the last comparison, which two untouched pictures would also pass.
    ASSERT_NE(plugin.engine->document.pixels, source.pixels) << "no sun was drawn";

    std::string error, output;
    ASSERT_TRUE(hosts::writeImageFile((folder / "in.png").string(), source, error)) << error;
    ASSERT_EQ(runProgram("apply " + quoted(folder / "in.png") + " " + quoted(folder / "out.png") + " --preset " +
                             quoted(saved),
                         output),
              0)
        << output;
    hosts::EngineDocument programmed;
    ASSERT_TRUE(hosts::readImageFile((folder / "out.png").string(), programmed, error)) << error;
    EXPECT_TRUE(programmed.pixels == plugin.engine->document.pixels) << "x centre " << x;
  }
}

}  // namespace
}  // namespace corvantix::dialog
