// A scratch folder holding an installed (or unpacked) Corvantix, and the shell to drive it.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "hosts/imagefiles/ImageFiles.h"
#include "support/RunCommand.h"

namespace corvantix::install_test {

namespace fs = std::filesystem;

inline std::string quote(const std::string& text) { return "'" + text + "'"; }

inline std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Shell {
  int status = -1;     // the exit code; -1 when it did not exit
  std::string output;  // standard output and error together
};

inline Shell shell(const std::string& command) {
  Shell result;
  int waited = -1;
  result.output = runCommand(command, waited);
  result.status = waited != -1 && WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
  return result;
}

// Without CORVANTIX_PLUGIN, which the test environment sets: an installed program must find its
// plug-in by itself.
inline std::string alone(const std::string& command) { return "env -u CORVANTIX_PLUGIN " + command; }

inline fs::path scratchFolder(const std::string& name) {
  const fs::path folder = fs::temp_directory_path() / ("corvantix-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// A small picture whose every sample differs from its neighbours'.
inline void writeSamplePicture(const fs::path& path) {
  hosts::EngineDocument document = hosts::makeDocument(24, 16, kPiModeRgb);
  for (int32_t y = 0; y < document.height; ++y)
    for (int32_t x = 0; x < document.width; ++x)
      for (int plane = 0; plane < 3; ++plane)
        hosts::writeDocumentSample(document, x, y, plane, (x * 29 + y * 13 + plane * 71) % 256);
  std::string error;
  ASSERT_TRUE(hosts::writeImageFile(path.string(), document, error)) << error;
}

// The installed program runs `about`, `--version` and an `apply` from anywhere, finding its own
// plug-in; the picture equals the build folder's.
inline void expectProgramRuns(const fs::path& root, const fs::path& prefix) {
  const fs::path program = root / prefix.relative_path() / BIN_DIR / "corvantix";
  const fs::path plugin = root / prefix.relative_path() / PLUGIN_DIR / "corvantix.so";
  const fs::path work = root / "work";
  fs::create_directories(work);
  writeSamplePicture(work / "in.png");
  const std::string inWork = "cd " + quote(work.string()) + " && ";

  Shell run = shell(inWork + alone(quote(program.string()) + " about"));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "name:     Corvantix...\ncategory: Tawny Quince\nversion:  4.0\n");

  run = shell(inWork + alone(quote(program.string()) + " --version"));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.rfind(std::string("corvantix ") + PROJECT_VERSION_TEXT, 0), 0u) << run.output;
  EXPECT_NE(run.output.find("\nplug-in 4.0 (" + plugin.lexically_normal().string() + ")\n"), std::string::npos)
      << run.output;

  run = shell(inWork + alone(quote(program.string()) + " apply in.png installed.png --set 'sun radius=30'"));
  EXPECT_EQ(run.status, 0) << run.output;
  run = shell(inWork + alone(quote(BUILD_DIR "/bin/corvantix") + " apply in.png built.png --set 'sun radius=30'"));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(slurp(work / "installed.png").empty());
  EXPECT_EQ(slurp(work / "installed.png"), slurp(work / "built.png"));

  // The plug-in finds its window module beside itself: a dialog run without a display ends
  // cancelled, and not for want of the module.
  EXPECT_TRUE(fs::exists(plugin.parent_path() / "corvantix-ui-qt.so"));
  run = shell(inWork + alone("CORVANTIX_DEBUG=1 " + quote(program.string()) + " apply in.png dialog.png --dialog"));
  EXPECT_EQ(run.status, 130) << run.output;
  EXPECT_EQ(run.output.find("dialogs cannot open"), std::string::npos) << run.output;

  // A link to the program, as a user's ~/bin may hold, still leads to the plug-in.
  fs::create_symlink(program, work / "linked-corvantix");
  run = shell(inWork + alone("./linked-corvantix about"));
  EXPECT_EQ(run.status, 0) << run.output;

  // The option and the environment still come first.
  for (const char* elsewhere : {"--plugin /nowhere/corvantix.so about", "about"}) {
    run = shell(inWork + "CORVANTIX_PLUGIN=/nowhere/corvantix.so " + quote(program.string()) + " " + elsewhere);
    EXPECT_EQ(run.status, 1) << elsewhere;
    EXPECT_EQ(run.output.rfind("corvantix: /nowhere/corvantix.so: ", 0), 0u) << run.output;
  }
}

#ifdef GIMP_BRIDGE_DIR
// The GIMP bridge in GIMP's folder under root, with the plug-in it loads beside it; a GIMP with a
// fresh profile that looks there (and at Script-Fu, to be asked) registers both procedures.
inline void expectGimpRegistersTheBridge(const fs::path& root) {
  const fs::path bridge = root / fs::path(GIMP_BRIDGE_DIR).relative_path();
  ASSERT_TRUE(fs::exists(bridge / "corvantix-gimp")) << bridge;
  ASSERT_TRUE(fs::exists(bridge / "corvantix.so")) << bridge;
  const fs::path profile = root.parent_path() / (root.filename().string() + "-gimp-profile");
  const fs::path others = profile / "system-plug-ins";
  fs::create_directories(others);
  fs::create_directory_symlink(fs::path(GIMP_SYSTEM_PLUGIN_DIR) / "script-fu", others / "script-fu");
  for (const char* folder : {"brushes", "dynamics", "gradients", "palettes", "patterns", "tool-presets"})
    fs::create_directories(profile / folder);
  std::ofstream(profile / "gimprc") << "(plug-in-path \"" << bridge.parent_path().string() << ":" << others.string()
                                    << "\")\n";
  const std::string ask =
      "(gimp-message (string-append \"corvantix procedures \" (number->string (+ (car "
      "(gimp-procedural-db-proc-exists \"plug-in-corvantix\")) (car (gimp-procedural-db-proc-exists "
      "\"plug-in-corvantix-set\"))))))";
  const Shell gimp = shell("env -u DISPLAY GIMP2_DIRECTORY=" + quote(profile.string()) +
                           " XDG_CONFIG_HOME=" + quote((profile / "config").string()) +
                           " XDG_CACHE_HOME=" + quote((profile / "cache").string()) + " timeout 60 gimp -i -d -f -b " +
                           quote(ask) + " -b '(gimp-quit 0)' </dev/null");
  fs::remove_all(profile);
  EXPECT_NE(gimp.output.find("corvantix procedures 2"), std::string::npos) << gimp.output;
}
#endif

}  // namespace corvantix::install_test
