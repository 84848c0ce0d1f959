// The Debian package CPack makes of the install rules: what it holds, what it depends on, and
// that its (stripped) program and plug-in work once unpacked.
#include "tests/install/InstalledTree.h"

namespace corvantix::install_test {

namespace {

// Has CPack build the package into a scratch folder, looks into it with dpkg-deb, then unpacks it
// and runs what came out. The steps build on one another: the single .deb found is the one listed,
// queried for its control fields and extracted, and the extracted tree is the root in which the
// shared check runs the program under /usr. The scratch folder holds both the package and the
// tree, and goes away after the test.
class PackageTest : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(scratch); }
  const fs::path scratch = scratchFolder("package");
};

TEST_F(PackageTest, HoldsTheProgramPluginManualAndCompletionAndDependsOnTheImageLibraries) {
  // Into a folder of its own, so the build's `make package` output is left alone.
  const Shell made = shell(quote(CPACK_PROGRAM) + " --config " + quote(BUILD_DIR "/CPackConfig.cmake") + " -B " +
                           quote(scratch.string()));
  ASSERT_EQ(made.status, 0) << made.output;
  std::vector<fs::path> packages;
  for (const auto& entry : fs::directory_iterator(scratch))
    if (entry.path().extension() == ".deb") packages.push_back(entry.path());
  // packages[0] below needs at least one, and a second would leave open which of them is being
  // tested.
  ASSERT_EQ(packages.size(), 1u) << made.output;
  const fs::path package = packages[0];
  EXPECT_EQ(package.filename().string().rfind(std::string("corvantix_") + PROJECT_VERSION_TEXT + "_", 0), 0u)
      << package;

  const Shell contents = shell("dpkg-deb -c " + quote(package.string()));
  ASSERT_EQ(contents.status, 0) << contents.output;
  // The space before and the newline after each path make it match a whole name: "/corvantix" is
  // not satisfied by the entry for "/corvantix.so".
  for (const std::string& file :
       {std::string("./usr/") + BIN_DIR + "/corvantix", std::string("./usr/") + PLUGIN_DIR + "/corvantix.so",
        std::string("./usr/") + PLUGIN_DIR + "/corvantix-ui-qt.so",
        std::string("./usr/") + MAN_DIR + "/man1/corvantix.1.gz",
        std::string("./usr/") + DATA_DIR + "/bash-completion/completions/corvantix",
        std::string("./usr/") + DATA_DIR + "/doc/corvantix/copyright"})
    EXPECT_NE(contents.output.find(" " + file + "\n"), std::string::npos) << file << " not in\n" << contents.output;
  EXPECT_EQ(contents.output.find("/usr/local"), std::string::npos) << contents.output;

  const Shell control = shell("dpkg-deb -I " + quote(package.string()));
  ASSERT_EQ(control.status, 0) << control.output;
  // dpkg-deb -I indents the control file by one space, hence the leading space. The long
  // description has two, since its lines begin with a space of their own.
  for (const std::string& field :
       {std::string(" Package: corvantix\n"), std::string(" Version: ") + PROJECT_VERSION_TEXT,
        std::string(" Maintainer: Tawny Quince\n"), std::string(" Description: paints fantasy suns into pictures\n"),
        std::string("  Corvantix is a filter plug-in")})
    EXPECT_NE(control.output.find(field), std::string::npos) << field << " not in\n" << control.output;
  const Shell depends = shell("dpkg-deb -f " + quote(package.string()) + " Depends");
  // Names are matched as parts of the text, so a package name with a suffix, such as libtiff6 for
  // "libtiff", passes too.
  for (const char* library :
       {"libc6", "libstdc++6", "libpng16-16", "libtiff", "libjpeg62-turbo", "libopenexr", "libqt6widgets6"})
    EXPECT_NE(depends.output.find(library), std::string::npos) << library << " not in " << depends.output;

  const fs::path unpacked = scratch / "unpacked";
  // -x only extracts the files: nothing is registered with the system and no package script runs.
  const Shell extracted = shell("dpkg-deb -x " + quote(package.string()) + " " + quote(unpacked.string()));
  ASSERT_EQ(extracted.status, 0) << extracted.output;
  expectProgramRuns(unpacked, "/usr");
#ifdef GIMP_BRIDGE_DIR
  EXPECT_NE(contents.output.find(std::string(" .") + GIMP_BRIDGE_DIR + "/corvantix-gimp\n"), std::string::npos)
      << contents.output;
  EXPECT_EQ(shell("dpkg-deb -f " + quote(package.string()) + " Recommends").output, "ffmpeg, gimp\n");
  EXPECT_NE(contents.output.find(std::string(" .") + GIMP_BRIDGE_DIR + "/corvantix-ui-qt.so\n"), std::string::npos)
      << contents.output;
  EXPECT_NE(depends.output.find("libgimp2.0"), std::string::npos) << depends.output;
  expectGimpRegistersTheBridge(unpacked);
#endif
}

}  // namespace

}  // namespace corvantix::install_test
