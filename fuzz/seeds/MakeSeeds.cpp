// Writes the seed corpus of every fuzz target from the project's own writers:
//   corvantix_fuzz_seeds <folder>   makes <folder>/<target>/<seed>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/entries/DescriptorBytes.h"
#include "fuzz/entries/RenderBytes.h"
#include "fuzz/seeds/MiniElf.h"
#include "hosts/imagefiles/ImageFiles.h"
#include "hosts/parameters/ActionFile.h"
#include "hosts/parameters/DefaultsProbe.h"
#include "resources/PluginResources.h"
#include "settings/JpegCodec.h"
#include "settings/PictureMetadata.h"
#include "settings/RandomSettings.h"
#include "settings/SettingsDefaults.h"
#include "settings/SettingsFile.h"

namespace corvantix::hosts {

namespace {

namespace fs = std::filesystem;

// Puts each seed under its target's folder. A failed write sets a flag that is never cleared, so
// the remaining seeds are still attempted and the program's exit code reports the failure at the
// end.
struct SeedWriter {
  fs::path root;
  bool failed = false;

  void write(const std::string& target, const std::string& name, std::span<const uint8_t> bytes) {
    const fs::path folder = root / target;
    fs::create_directories(folder);
    std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!file) {
      std::fprintf(stderr, "cannot write seed %s/%s\n", target.c_str(), name.c_str());
      failed = true;
    }
  }
};

// The side of the image seeds, and of the mask the image targets read them as.
constexpr int32_t kMaskSeedSide = 16;

SettingsRecord defaults() {
  SettingsRecord settings{};
  prepareSettings(settings);
  return settings;
}

// Starts from the defaults, so a field the dice leave alone still holds a prepared value.
SettingsRecord diced(uint32_t seed) {
  SettingsRecord settings = defaults();
  RandomGenerator generator;
  seedRandom(generator, seed);
  diceSettings(generator, settings);
  return settings;
}

// Red follows x, green follows y and blue mixes both, so swapped axes or channels would show. Blue
// wraps at 256: x = 100, y = 0 gives 400, stored as 144. Alpha is fully opaque, and a side of 0
// gives no pixels.
ThumbnailPixels gradient(int32_t side) {
  ThumbnailPixels pixels{side, side, std::vector<uint8_t>(std::size_t(side) * side * 4)};
  for (int32_t y = 0; y < side; ++y) {
    for (int32_t x = 0; x < side; ++x) {
      uint8_t* p = &pixels.rgba[(std::size_t(y) * side + x) * 4];
      p[0] = uint8_t(x * 2), p[1] = uint8_t(y * 2), p[2] = uint8_t((x ^ y) * 4), p[3] = 255;
    }
  }
  return pixels;
}

std::vector<uint8_t> rgbOf(const ThumbnailPixels& pixels) {
  std::vector<uint8_t> rgb;
  // The end pointer is exclusive, so bytes i to i + 2 are taken and the alpha at i + 3 is dropped.
  for (std::size_t i = 0; i < pixels.rgba.size(); i += 4) rgb.insert(rgb.end(), &pixels.rgba[i], &pixels.rgba[i + 3]);
  return rgb;
}

std::vector<uint8_t> jpegOf(const ThumbnailPixels& pixels, const JpegSegments& segments) {
  // Room for six bytes a pixel, plus 4096 for headers and metadata segments: a 16 × 16 picture
  // gets 1536 + 4096 = 5632 bytes. The buffer is then cut to the length the encoder returns.
  std::vector<uint8_t> out(std::size_t(pixels.width) * pixels.height * 6 + 4096);
  out.resize(compressJpeg(rgbOf(pixels).data(), pixels.width, pixels.height, 80, segments, out.data(), out.size()));
  return out;
}

// The same values under an older format version, which the reader converts.
std::vector<uint8_t> withVersion(std::vector<uint8_t> bytes, int32_t version) {
  // Overwrites the first four bytes, highest byte first, so version 20 becomes 0, 0, 0, 20. The
  // body keeps its current layout, and the input must hold at least four bytes.
  for (int i = 0; i < 4; ++i) bytes[std::size_t(i)] = uint8_t(uint32_t(version) >> (24 - 8 * i));
  return bytes;
}

void settingsSeeds(SeedWriter& seeds) {
  const ThumbnailPixels picture = gradient(kThumbnailSide);
  const std::vector<uint8_t> plain = settingsFileBytes(defaults(), nullptr);
  seeds.write("settings_file", "defaults.r4u", plain);
  seeds.write("settings_file", "with-thumbnail.r4u", settingsFileBytes(defaults(), &picture));
  seeds.write("settings_file", "diced.r4u", settingsFileBytes(diced(7), nullptr));
  for (int32_t version : {1, 4, 8, 14, 20})
    seeds.write("settings_file", "version-" + std::to_string(version) + ".r4u", withVersion(plain, version));

  // The thumbnail section is also written alone, without the settings around it, because its
  // target starts reading at the section's first byte.
  BigEndianWriter section;
  writeThumbnailSection(&picture, section);
  seeds.write("thumbnail_section", "jpeg", section.bytes);
  BigEndianWriter empty;
  writeThumbnailSection(nullptr, empty);
  seeds.write("thumbnail_section", "none", empty.bytes);
}

void jpegSeeds(SeedWriter& seeds) {
  seeds.write("jpeg", "thumbnail.jpg", jpegOf(gradient(kThumbnailSide), {}));
  // These blocks must outlive the jpegOf call below, since the segments only point at their bytes.
  const std::vector<uint8_t> exif = exifJpegBlock();
  KeywordList keywords{};
  addKeyword(keywords, "eclipse");
  const std::vector<uint8_t> iptc = iptcJpegBlock(keywords, CalendarDate{2026, 12, 18});
  seeds.write("jpeg", "with-metadata.jpg",
              jpegOf(gradient(16), JpegSegments{exif.data(), exif.size(), iptc.data(), iptc.size()}));
}

void resourceSeeds(SeedWriter& seeds) {
  seeds.write("property_list", "plugin.pipl", propertyListResource());
  seeds.write("terminology", "plugin.aete", terminologyResource());
  const std::string id = std::to_string(kPluginResourceNumber);
  const MiniElfSection both[] = {{".rsrc.PiPL." + id, propertyListResource()},
                                 {".rsrc.aete." + id, terminologyResource()}};
  seeds.write("plugin_file", "resources.so", miniElf(both));
  // The span covers just the first element, which leaves a file with a property list but no
  // terminology.
  seeds.write("plugin_file", "property-list-only.so", miniElf(std::span(both, 1)));
}

// The environment variable takes precedence over the path set at build time. On failure the reason
// has already been printed and the caller gets null, which it must check before use.
std::unique_ptr<Engine> openPlugin() {
  const char* path = std::getenv("CORVANTIX_PLUGIN");
  std::string error;
  std::unique_ptr<Engine> engine = openEngine(path ? path : CORVANTIX_FUZZ_PLUGIN, error);
  if (!engine) std::fprintf(stderr, "cannot open the plug-in: %s\n", error.c_str());
  return engine;
}

// What the plug-in itself records at Finish, replayed over every document mode.
bool descriptorSeeds(SeedWriter& seeds) {
  std::unique_ptr<Engine> engine = openPlugin();
  if (!engine) return false;
  // The document and play setting go in before the run, which works on them.
  engine->document = makeDocument(16, 12, kPiModeRgb);
  engine->controls.playInfo = kPiPlayDontDisplay;
  // The result is tested first, so the descriptor is looked up only after a run without error.
  if (engineRun(*engine, false) != kPiNoError || !engineDescriptor(*engine)) {
    std::fprintf(stderr, "the plug-in recorded no descriptor\n");
    return false;
  }
  // A copy of its own, reused for each mode below; the plug-in runs once, on the RGB document, and
  // only the mode stored in the seed varies.
  const Descriptor recorded = *engineDescriptor(*engine);
  for (int16_t mode : kFuzzDocumentModes) {
    const FuzzDescriptorRun run{mode, kPiPlayDontDisplay, recorded};
    seeds.write("descriptor", "recorded-mode-" + std::to_string(mode), encodeDescriptorRun(run));
  }
  // A descriptor with a single enumerated value, so the seed exercises a run in which the other
  // parameters are absent.
  const FuzzDescriptorRun glueOnly{
      kPiModeRgb, kPiPlaySilent, {descriptorEnumerated(piKey("sgky"), piKey("sgty"), piKey("sg07"))}};
  seeds.write("descriptor", "glue-only", encodeDescriptorRun(glueOnly));
  return true;
}

// Action files as the command-line host records them: the defaults, and a run that changed some.
bool actionSeeds(SeedWriter& seeds) {
  // Opens its own engine, so nothing from the descriptor run carries over into the recorded
  // defaults.
  std::unique_ptr<Engine> engine = openPlugin();
  Descriptor defaults;
  std::string error;
  if (!engine || !recordDefaults(*engine, defaults, error)) {
    std::fprintf(stderr, "cannot record the defaults: %s\n", error.c_str());
    return false;
  }
  // Both action files are written with this one catalog, so they differ only in their values.
  const ParameterCatalog catalog = buildCatalog(engine->plugin, defaults);
  auto write = [&](const char* name, const Descriptor& values) {
    const std::string text = actionFileText(catalog, values);
    // The span borrows the text, which lives until the lambda returns, after the seed has been
    // written.
    seeds.write("action_file", name, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  };
  write("defaults.json", defaults);
  // Changes one enumerated, one floating-point and one boolean value on a copy, so that the seed
  // differs from the defaults in each of these kinds.
  Descriptor changed = defaults;
  putDescriptorValue(changed, descriptorEnumerated(piKey("suky"), piKey("suty"), piKey("su03")));
  putDescriptorValue(changed, descriptorFloat(piKey("0050"), 0.125));
  putDescriptorValue(changed, descriptorBoolean(piKey("0039"), false));
  write("changed.json", changed);
  return true;
}

void renderSeeds(SeedWriter& seeds) {
  for (int32_t depth : {8, 16, 32})
    seeds.write("render", "defaults-" + std::to_string(depth), encodeRenderRun(FuzzRenderRun{depth, defaults()}));
  for (uint32_t seed : {1u, 2u, 3u}) {
    FuzzRenderRun run{16, diced(seed)};
    // Set after the dice so that their choice can't override it: the three seeds are certain to
    // carry the sun types 1, 2 and 3.
    run.settings.sunType = int32_t(seed);
    seeds.write("render", "diced-" + std::to_string(seed), encodeRenderRun(run));
  }
  // At zoom 4 the render target shrinks its 64-pixel image to (64 + 3) / 4 = 16 pixels a side, so
  // this seed takes the reduced path that the default seeds need not reach.
  FuzzRenderRun preview{8, defaults()};
  preview.settings.previewZoom = 4;
  preview.settings.panX = 30;
  seeds.write("render", "preview-zoom-4", encodeRenderRun(preview));
}

// Small documents in every shape a format can hold, with a gradient so that no file is trivial.
void imageSeeds(SeedWriter& seeds) {
  struct Shape {
    const char* name;
    int16_t mode;
    bool transparency;
  };
  constexpr Shape kShapes[] = {{"gray8", kPiModeGrayScale, false}, {"rgb8", kPiModeRgb, false},
                               {"rgba8", kPiModeRgb, true},        {"gray16", kPiModeGray16, false},
                               {"rgb16", kPiModeRgb48, false},     {"rgba32", kPiModeRgb96, true}};
  constexpr struct {
    const char* target;
    const char* extension;
  } kFormats[] = {{"image_png", ".png"}, {"image_tiff", ".tif"}, {"image_exr", ".exr"}, {"image_jpeg", ".jpg"}};
  for (const auto& format : kFormats) {
    // The image writer gets a path and bypasses SeedWriter::write, which otherwise creates the
    // folder.
    fs::create_directories(seeds.root / format.target);
    for (const Shape& shape : kShapes) {
      EngineDocument document = makeDocument(kMaskSeedSide, kMaskSeedSide, shape.mode, shape.transparency);
      // The sample value that stands for full intensity: 255 at 8 bits, 32768 at 16 bits and 1 for
      // floating point.
      const double full = document.depth == 8 ? 255 : document.depth == 16 ? 32768 : 1;
      // A diagonal ramp of 16 steps from 0 to full, shifted by 5 steps per plane so that channels
      // differ. At x = 3, y = 2, plane 1, step 10 of 15 gives 170 in an 8-bit document.
      for (int32_t y = 0; y < document.height; ++y)
        for (int32_t x = 0; x < document.width; ++x)
          for (int plane = 0; plane < documentPlanes(document); ++plane)
            writeDocumentSample(document, x, y, plane, full * ((x + y + plane * 5) % 16) / 15.0);
      const std::string path = (seeds.root / format.target / (std::string(shape.name) + format.extension)).string();
      std::string error;
      // Formats refuse the shapes they cannot hold (JPEG: 8 bits, no transparency); that is no seed.
      writeImageFile(path, document, error);
    }
  }
}

}  // namespace

// Returns 2 for a wrong argument count, 1 when a seed written through SeedWriter failed or the
// plug-in seeds could not be made, and 0 otherwise.
int writeSeeds(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  SeedWriter seeds{argv[1]};
  settingsSeeds(seeds);
  jpegSeeds(seeds);
  resourceSeeds(seeds);
  renderSeeds(seeds);
  imageSeeds(seeds);
  // The seeds that need the plug-in come last, so the others are already written if it can't be
  // opened. A failure in the descriptor seeds skips the action seeds.
  const bool engineRan = descriptorSeeds(seeds) && actionSeeds(seeds);
  return seeds.failed || !engineRan ? 1 : 0;
}

}  // namespace corvantix::hosts

int main(int argc, char** argv) { return corvantix::hosts::writeSeeds(argc, argv); }
