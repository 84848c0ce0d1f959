// The export commands through the render driver: the plug-in's code in this program, the
// engine as host, the commands run between host calls as the dialog runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "ExportTestSupport.h"
#include "composite/InProcessPlugin.h"
#include "export/CatalogCommands.h"
#include "export/PsdExport.h"
#include "export/PsdFile.h"
#include "platform/ProcessorCount.h"
#include "settings/SettingsHistory.h"

namespace corvantix::hosts {

namespace {

class ExportCommands : public ExportFolderTest {
 protected:
  void SetUp() override {
    ExportFolderTest::SetUp();
    std::string error;
    ASSERT_TRUE(plugin.open(error)) << error;
  }

  Engine& engine() { return *plugin.engine; }

  void useRamp(int32_t width, int32_t height, int16_t mode) { engine().document = rampDocument(width, height, mode); }

  // The filter run as Start renders it, on a copy of the current document.
  EngineDocument finalRender() {
    const EngineDocument source = engine().document;
    EXPECT_EQ(engineRun(engine(), false), kPiNoError);
    EngineDocument rendered = engine().document;
    engine().document = source;
    return rendered;
  }

  void enterAfterPrepare() {
    ASSERT_EQ(engineCall(engine(), kPiSelectorPrepare), kPiNoError);
    plugin.enter();
    resetDispatcher(processorCount());
    own = std::make_unique<OwnRun>(Rect{0, 0, engine().document.height, engine().document.width});
  }

  void leave() {
    own.reset();
    plugin.leave();
  }

  int exportPsd(const std::string& file) {
    return runPsdExport(file.c_str(), nullptr, plugin.settings(), own->run, *own->work, plugin.host());
  }

  // Exports the filter result over a ramp and compares the file's layer with a final render.
  void expectLayerIsTheFilterResult(int16_t mode) {
    useRamp(150, 100, mode);
    const EngineDocument rendered = finalRender();
    enterAfterPrepare();
    SettingsRecord& settings = plugin.settings();
    settings.panX = 7;
    settings.previewZoom = 3;
    const int32_t modeBefore = settings.renderMode;
    EXPECT_EQ(exportPsd(path("result.psd")), 0);
    EXPECT_EQ(settings.panX, 7);
    EXPECT_EQ(settings.previewZoom, 3);
    EXPECT_EQ(settings.renderMode, modeBefore);
    EXPECT_EQ(own->work->renderTarget, nullptr);
    leave();

    const std::vector<uint8_t> bytes = fileBytes(path("result.psd"));
    const ParsedPsd psd = parsePsdSections(bytes);
    const bool sixteen = mode == kPiModeRgb48;
    ASSERT_EQ(psd.width, 150u);
    ASSERT_EQ(psd.depth, sixteen ? 16u : 8u);
    ByteCursor in{bytes, psd.layerSectionStart + 4 + 2 + 114};
    int differing = 0;
    for (int channel = 0; channel < 4; ++channel) {
      ASSERT_EQ(in.u16(), 0u);
      for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 150; ++x) {
          const int plane = channel - 1;  // transparency first: the document has none, so opaque
          if (sixteen) {
            const auto v = plane < 0 ? 32768u : uint32_t(readDocumentSample(rendered, x, y, plane));
            differing += in.u16() != (v == 32768 ? 65535u : 2 * v);
          } else {
            differing += in.u8() != (plane < 0 ? 255u : uint32_t(readDocumentSample(rendered, x, y, plane)));
          }
        }
    }
    EXPECT_EQ(differing, 0) << "of " << 4 * 150 * 100;
  }

  // The run's Thumbnail buffer as Prepare leaves it: Start has not given it pixels yet.
  struct Thumbnail {
    ImageBuffer buffer{};
    int32_t loadedWidth = 0, loadedHeight = 0;
    ThumbnailTarget target() { return {&buffer, &loadedWidth, &loadedHeight}; }
  };

  InProcessPlugin plugin;
  std::unique_ptr<OwnRun> own;
  Thumbnail thumbnail;
};

TEST_F(ExportCommands, EightBitPsdLayerIsTheFilterResultAndTheRunFieldsComeBack) {
  expectLayerIsTheFilterResult(kPiModeRgb);
}

TEST_F(ExportCommands, SixteenBitPsdLayerIsTheFilterResultAndTheRunFieldsComeBack) {
  expectLayerIsTheFilterResult(kPiModeRgb48);
}

TEST_F(ExportCommands, PsdExportToAPathThatCannotBeOpenedWritesNothing) {
  useRamp(40, 30, kPiModeRgb);
  enterAfterPrepare();
  EXPECT_EQ(exportPsd(path("missing/result.psd")), 99);
  leave();
  EXPECT_FALSE(std::filesystem::exists(path("missing")));
}

// 0, 100 and 300 KiB of room: the export says it failed, the file it was to replace keeps its
// bytes, and nothing is left beside it. With room enough it replaces the file.
TEST_F(ExportCommands, APsdExportOnAFullDiskFailsAndKeepsTheFileItWouldReplace) {
  useRamp(300, 200, kPiModeRgb);
  const std::vector<uint8_t> old{'o', 'l', 'd'};
  writeFileBytes(path("result.psd"), old);
  for (const rlim_t room : {rlim_t{0}, rlim_t{100 * 1024}, rlim_t{300 * 1024}}) {
    EXPECT_EQ(withFileSizeLimit(room,
                                [&] {
                                  enterAfterPrepare();
                                  const int result = exportPsd(path("result.psd"));
                                  leave();
                                  return result;
                                }),
              kPsdNotWritten)
        << room;
    EXPECT_EQ(fileBytes(path("result.psd")), old) << room;
    EXPECT_EQ(folderNames(folder), std::vector<std::string>{"result.psd"}) << room;
  }
  enterAfterPrepare();
  EXPECT_EQ(exportPsd(path("result.psd")), 0);
  leave();
  EXPECT_GT(fileBytes(path("result.psd")).size(), 4u * 300 * 200 * 2);
  EXPECT_EQ(folderNames(folder), std::vector<std::string>{"result.psd"});
}

TEST_F(ExportCommands, MemoryDotsPageRendersEachDotWithItsOwnSettings) {
  useRamp(120, 60, kPiModeRgb);
  enterAfterPrepare();
  SettingsRecord& settings = plugin.settings();
  const SettingsRecord before = settings;
  SettingsRecord dot = settings;
  dot.masterBrightness = 0;  // no sun: the picture is the source
  saveMemoryDot(1, dot, thumbnail.buffer);
  dot.masterBrightness = 100;
  dot.sunRadius = 60;
  saveMemoryDot(6, dot, thumbnail.buffer);
  bool filled[kMemoryDotCount] = {};
  filled[1] = filled[6] = true;
  // No browser in a test: the opener is looked for on an empty PATH.
  const std::string path_ = getenv("PATH");
  setenv("PATH", folder.c_str(), 1);
  memoryDotsPageCommand(path("dots.html").c_str(), filled, settings, thumbnail.target(), own->run, *own->work,
                        plugin.host());
  setenv("PATH", path_.c_str(), 1);
  EXPECT_EQ(settings.masterBrightness, before.masterBrightness);
  EXPECT_EQ(settings.sunRadius, before.sunRadius);
  EXPECT_EQ(settings.renderMode, before.renderMode);
  leave();

  const std::string page = fileText(path("dots.html"));
  EXPECT_LT(page.find(">dot 2</font>"), page.find(">dot 7</font>"));
  EXPECT_NE(page.find("alt=\"dot 7.jpg\" width=\"300\" height=\"150\""), std::string::npos) << page;
  int status = 0;
  for (const char* picture : {"dot 2.jpg", "dot 7.jpg"}) {
    const std::string size =
        runCommand("identify -format '%m %w %h' " + quoted(path(std::string("web_images/") + picture)), status);
    EXPECT_EQ(size, "JPEG 300 150") << picture;
  }
  EXPECT_NE(fileBytes(path("web_images/dot 2.jpg")), fileBytes(path("web_images/dot 7.jpg")));
}

}  // namespace

}  // namespace corvantix::hosts
