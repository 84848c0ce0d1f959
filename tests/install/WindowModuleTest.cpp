// The plug-in loads without Qt: its NEEDED list holds no toolkit or X library, a run without the
// window module beside it paints the same picture, and a dialog run then ends as "cannot open".
#include <regex>

#include "tests/install/InstalledTree.h"

namespace corvantix::install_test {

namespace {

// Checks that Qt stays in a module of its own, first from the libraries that the two files name,
// then by running the built program with different plug-in files. The fixture copies the plug-in
// into a folder without the module, and its apply() runs the same program on the same picture with
// whichever plug-in it is given. The tests then change what lies beside the plug-in and judge by
// the exit status, the debug messages and the picture written.
const fs::path kBin = fs::path(BUILD_DIR) / "bin";

// Takes the names from lines such as "(NEEDED) Shared library: [libz.so.1]". These are the file's
// direct dependencies; what those libraries need in turn is not listed.
std::vector<std::string> neededLibraries(const fs::path& library) {
  const Shell dynamic = shell("readelf -d " + quote(library.string()));
  EXPECT_EQ(dynamic.status, 0) << dynamic.output;
  std::vector<std::string> needed;
  const std::regex entry(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
  for (std::sregex_iterator at(dynamic.output.begin(), dynamic.output.end(), entry), end; at != end; ++at)
    needed.push_back((*at)[1]);
  return needed;
}

// The pattern is tied to the start of the name but not to its end, so libQt6Core.so.6 matches
// through "Qt" and libGLX.so.0 through "GL".
bool isToolkitOrX(const std::string& library) {
  static const std::regex toolkit("^lib(Qt|xcb|X11|Xext|Xrender|xkbcommon|GL|EGL|wayland|gtk|gdk|glib)");
  return std::regex_search(library, toolkit);
}

TEST(WindowModule, ThePluginNeedsNoToolkitAndTheModuleCarriesQt) {
  const std::vector<std::string> plugin = neededLibraries(kBin / "corvantix.so");
  // An empty list would let the loop below pass without checking a single name.
  ASSERT_FALSE(plugin.empty());
  for (const std::string& library : plugin) EXPECT_FALSE(isToolkitOrX(library)) << library;
  bool moduleHasQt = false;
  for (const std::string& library : neededLibraries(kBin / "corvantix-ui-qt.so"))
    moduleHasQt = moduleHasQt || library.rfind("libQt6Widgets", 0) == 0;
  EXPECT_TRUE(moduleHasQt);
}

class WithoutModule : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(alone);
    fs::copy_file(kBin / "corvantix.so", alone / "corvantix.so");
    writeSamplePicture(scratch / "in.png");
  }
  void TearDown() override { fs::remove_all(scratch); }

  // CORVANTIX_DEBUG shows the plug-in's reasons; QT_QPA_PLATFORM=offscreen would let a dialog open.
  Shell apply(const fs::path& plugin, const std::string& output, const std::string& options = "") {
    // The options go in unquoted and last, so the shell splits them into separate arguments.
    return shell("cd " + quote(scratch.string()) + " && CORVANTIX_DEBUG=1 QT_QPA_PLATFORM=offscreen " +
                 quote((kBin / "corvantix").string()) + " apply in.png " + output + " --plugin " +
                 quote(plugin.string()) + " --set 'sun radius=30' " + options);
  }

  const fs::path scratch = scratchFolder("window-module");
  // Members are initialised in the order they are declared, so scratch has to stay above this one.
  const fs::path alone = scratch / "alone";
};

TEST_F(WithoutModule, ARunPaintsTheSamePictureAndNeverAsksForTheModule) {
  const Shell with = apply(kBin / "corvantix.so", "with.png");
  ASSERT_EQ(with.status, 0) << with.output;
  const Shell without = apply(alone / "corvantix.so", "without.png");
  ASSERT_EQ(without.status, 0) << without.output;
  // The missing module would show up here if a plain run tried to load it, since apply() turns the
  // debug messages on.
  EXPECT_EQ(without.output.find("dialogs cannot open"), std::string::npos) << without.output;
  EXPECT_FALSE(slurp(scratch / "with.png").empty());
  EXPECT_EQ(slurp(scratch / "without.png"), slurp(scratch / "with.png"));
}

TEST_F(WithoutModule, ADialogRunEndsAsCannotOpenAndSaysWhy) {
  const Shell run = apply(alone / "corvantix.so", "out.png", "--dialog");
  EXPECT_EQ(run.status, 130) << run.output;
  EXPECT_NE(run.output.find("dialogs cannot open: cannot load " + (alone / "corvantix-ui-qt.so").string()),
            std::string::npos)
      << run.output;
  EXPECT_FALSE(fs::exists(scratch / "out.png"));
}

TEST_F(WithoutModule, ALinkToThePluginFindsTheModuleBesideTheRealFile) {
  // The link's own folder holds no module and the real file's folder does, so the message stays
  // away only if the link is followed.
  fs::create_symlink(kBin / "corvantix.so", alone / "linked.so");
  // Spelled out instead of calling apply(), which would set QT_QPA_PLATFORM to offscreen; here it
  // has to be unset.
  const Shell run = shell("cd " + quote(scratch.string()) + " && env -u QT_QPA_PLATFORM CORVANTIX_DEBUG=1 " +
                          quote((kBin / "corvantix").string()) + " apply in.png out.png --dialog --plugin " +
                          quote((alone / "linked.so").string()));
  EXPECT_EQ(run.status, 130) << run.output;  // no display, so the dialog cannot open either way
  EXPECT_EQ(run.output.find("dialogs cannot open"), std::string::npos) << run.output;
}

TEST_F(WithoutModule, AModuleThatIsNotTheLayersIsRefusedAsCannotOpen) {
  // The plug-in under the module's name is a real library of the wrong kind, so the expected
  // message differs from the one for a missing file.
  fs::copy_file(kBin / "corvantix.so", alone / "corvantix-ui-qt.so");
  const Shell run = apply(alone / "corvantix.so", "out.png", "--dialog");
  EXPECT_EQ(run.status, 130) << run.output;
  EXPECT_NE(run.output.find("corvantix-ui-qt.so is not the window layer's module"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(scratch / "out.png"));
}

}  // namespace

}  // namespace corvantix::install_test
