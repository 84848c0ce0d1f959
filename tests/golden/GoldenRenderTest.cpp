// Golden renders: a 64-bit hash of every output of a table of renders, kept in
// golden-renders.txt. Work meant to keep every pixel must keep every hash; a change meant to
// change pixels regenerates the file (scripts/regenerate-golden-renders) in the same commit.
// With CORVANTIX_GOLDEN_RENDERS_OUT set, the test writes the table there instead of checking.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "composite/InProcessPluginTest.h"
#include "golden/PluginRun.h"
#include "settings/RandomSettings.h"
#include "settings/SettingsDefaults.h"

namespace corvantix::hosts {

namespace {

constexpr int32_t kSide = 256;
// The preview is expected at kSide / kPreviewZoom, here 256 / 2 = 128 pixels on each side.
constexpr int32_t kPreviewZoom = 2;

// FNV-1a, 64 bits.
struct Fnv1a64 {
  uint64_t state = 0xcbf29ce484222325u;
  // The xor comes before the multiplication, which is what makes this FNV-1a and not FNV-1;
  // swapping the two lines would change the recorded hashes. The product wraps modulo 2^64, as
  // unsigned arithmetic does.
  void add(uint8_t byte) {
    state ^= byte;
    state *= 0x100000001b3u;
  }
  // Shifts instead of reading memory, so the byte order is the same on any machine: 0x1234 with
  // two bytes adds 0x34, then 0x12.
  void addLittleEndian(uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) add(uint8_t(value >> (8 * i)));
  }
};

// Every sample in row order, planes interleaved, each little-endian whatever the machine.
uint64_t documentHash(const EngineDocument& document) {
  Fnv1a64 hash;
  const int32_t bytes = documentSampleBytes(document), planes = documentPlanes(document);
  for (int32_t y = 0; y < document.height; ++y) {
    // Steps by the document's own row size, while the inner loop stops after width * planes
    // samples, so bytes beyond the last sample of a row would not reach the hash.
    const uint8_t* row = document.pixels.data() + size_t(y) * size_t(documentRowBytes(document));
    for (int32_t i = 0; i < document.width * planes; ++i) {
      uint32_t sample = 0;
      if (bytes == 1) sample = row[i];
      if (bytes == 2) {
        // memcpy reads the sample without needing the byte buffer to be aligned for it. The value
        // arrives in machine order and is put into fixed order by addLittleEndian.
        uint16_t value;
        std::memcpy(&value, row + size_t(i) * 2, 2);
        sample = value;
      }
      // Takes the bit pattern, not a rounded number, so a difference in the lowest bit of a 32-bit
      // sample already changes the hash.
      if (bytes == 4) std::memcpy(&sample, row + size_t(i) * 4, 4);
      hash.addLittleEndian(sample, bytes);
    }
  }
  return hash.state;
}

uint64_t bytesHash(const std::vector<uint8_t>& bytes) {
  Fnv1a64 hash;
  for (const uint8_t byte : bytes) hash.add(byte);
  return hash.state;
}

// The fixed source: ramps of different slopes per plane that wrap from full to black, so
// every glue mode meets dark, mid and bright samples and hard edges.
int32_t sourceLevel(int32_t x, int32_t y, int plane) { return (x * (plane + 1) + 2 * y + 37 * plane) % 256; }

// Blocks of 7 x 5 pixels cycle through unselected, fully selected and half selected: (0, 0) gives
// 0, (7, 0) gives 255 and (14, 0) gives 128.
uint8_t maskLevel(int32_t x, int32_t y) {
  const int32_t kind = (x / 7 + y / 5) % 3;
  return kind == 0 ? 0 : kind == 1 ? 255 : 128;
}

// Selects the colour mode, size, mask and transparency in sourceDocument; renderEveryCase also
// sets the engine's floating selection from it.
enum class Picture { rgb, gray, masked, floating, layer, clear };

// The name becomes part of each row's key in the golden file, so renaming a kind orphans its
// recorded hashes.
struct DocumentKind {
  const char* name;
  Picture picture;
};

constexpr DocumentKind kRgb{"rgb", Picture::rgb};
constexpr DocumentKind kGray{"gray", Picture::gray};
constexpr DocumentKind kMasked{"masked", Picture::masked};
constexpr DocumentKind kFloating{"floating", Picture::floating};
constexpr DocumentKind kLayer{"layer", Picture::layer};
// A layer of alpha 0 with colours hidden under it: the sun painted onto an empty layer.
constexpr DocumentKind kClear{"clear", Picture::clear};

// A floating selection of kSide x kSide away from the document's origin.
constexpr PiRect32 kFloatingSelection{24, 40, 24 + kSide, 40 + kSide};

// Any depth other than 8 or 16 is taken as 32.
int16_t imageMode(Picture picture, int depth) {
  if (picture == Picture::gray) return depth == 8 ? kPiModeGrayScale : depth == 16 ? kPiModeGray16 : kPiModeGray32;
  return depth == 8 ? kPiModeRgb : depth == 16 ? kPiModeRgb48 : kPiModeRgb96;
}

EngineDocument sourceDocument(Picture picture, int depth) {
  const bool floats = picture == Picture::floating;
  // The floating document is larger than its selection, with a different margin on each side: 280
  // + 16 = 296 wide and 296 + 8 = 304 high, around a selection that starts at (24, 40). A mix-up
  // of offsets or axes therefore shows in the hash.
  const int32_t width = floats ? kFloatingSelection.right + 16 : kSide;
  const int32_t height = floats ? kFloatingSelection.bottom + 8 : kSide;
  const bool transparency = picture == Picture::layer || picture == Picture::clear;
  EngineDocument document = makeDocument(width, height, imageMode(picture, depth), transparency);
  const int planes = documentPlanes(document);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      for (int p = 0; p < planes; ++p) {
        const int32_t alpha = picture == Picture::clear ? 0 : (x + 3 * y) % 256;
        // Planes after the colour planes hold alpha. For the clear picture that is 0 everywhere,
        // while its colour planes still get the ramps.
        const int32_t level = p < document.colourPlanes ? sourceLevel(x, y, p) : alpha;
        // Scales 0..255 to the range written for each depth. Level 255 becomes 255, 32768 or 1.0;
        // level 128 becomes 128, 16448 (the integer division drops the rest) or about 0.502.
        const double value = depth == 8 ? level : depth == 16 ? double(level * 32768 / 255) : double(level / 255.0f);
        writeDocumentSample(document, x, y, p, value);
      }
    }
  }
  if (picture == Picture::masked || floats) {
    document.mask.resize(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) document.mask[size_t(y) * size_t(width) + size_t(x)] = maskLevel(x, y);
  }
  return document;
}

using Variant = std::function<void(SettingsRecord&)>;

// One row of the test plan: a change to the prepared settings, rendered over each listed document
// at each depth.
struct SettingsCase {
  std::string name;
  Variant change;
  std::vector<DocumentKind> documents;
};

// The change runs last because it sets only the fields its case is about; the others keep what
// prepareSettings gave them.
SettingsRecord settingsFor(const Variant& change) {
  SettingsRecord settings{};
  prepareSettings(settings);
  change(settings);
  return settings;
}

// The generator is created and seeded inside the lambda, so each call starts the sequence afresh
// and the result does not depend on the cases run before. The seed is captured by value because
// the lambda outlives this call.
Variant dice(uint32_t seed) {
  return [seed](SettingsRecord& s) {
    RandomGenerator generator{};
    seedRandom(generator, seed);
    diceSettings(generator, s);
  };
}

// Indexed by glue - 1, as the glue numbers run from 1 to 19; the order must follow those numbers.
const char* const kGlueNames[] = {
    "normal",    "procedural-plus", "procedural-minus", "difference",   "lighten",    "darken",  "add",
    "subtract",  "multiply",        "screen",           "composite",    "hard-light", "overlay", "superlay",
    "exclusion", "color",           "luminance",        "linear-light", "pin-light"};

// Builds the fixed cases, then the seeded random ones, then one per glue mode. Names must be
// unique and free of spaces: the golden file is split at whitespace, and the test removes a
// recorded name once it has matched.
std::vector<SettingsCase> settingsCases() {
  using S = SettingsRecord;
  std::vector<SettingsCase> cases = {
      {"defaults", [](S&) {}, {kRgb, kGray, kMasked, kFloating, kLayer}},
      {"sun-flat", [](S& s) { s.sunType = kSunFlat; }, {kRgb}},
      {"sun-eclipse", [](S& s) { s.sunType = kSunEclipse; }, {kRgb}},
      {"spikes-none", [](S& s) { s.spikeCount = 0; }, {kRgb}},
      {"spikes-many-thin",
       [](S& s) {
         s.spikeCount = 100;
         s.spikeWidth = 5;
         s.spikeRadius = 100;
       },
       {kRgb}},
      {"spikes-spectral",
       [](S& s) {
         s.spikeDiffraction = 100;
         s.spikeGamma = 100;
         s.spikeDetail = 70;
         s.spikeBrightness = 100;
       },
       {kRgb}},
      {"spikes-detail-100", [](S& s) { s.spikeDetail = 100; }, {kRgb}},
      {"spikes-plain-coarse-tilted",
       [](S& s) {
         s.spikeDiffraction = 0;
         s.spikeGamma = 0;
         s.spikeDetail = 0;
         s.spikeX = 0.5f;
         s.spikeY = -0.4f;
       },
       {kRgb}},
      {"flares-none", [](S& s) { s.flareCount = 0; }, {kRgb}},
      {"flares-many-wide-bright",
       [](S& s) {
         s.flareCount = 100;
         s.flareWidth = 100;
         s.flareRadius = 100;
         s.flareBrightness = 100;
       },
       {kRgb}},
      {"flares-fine-overhead",
       [](S& s) {
         s.flareDetail = 100;
         s.flareX = s.flareY = 0.0f;
       },
       {kRgb}},
      {"flares-coarse-tilted",
       [](S& s) {
         s.flareDetail = 0;
         s.flareX = 0.6f;
         s.flareY = 0.5f;
       },
       {kRgb}},
      {"bow-bright-unsmeared",
       [](S& s) {
         s.bowBrightness = 100;
         s.bowRadius = 80;
         s.bowWidth = 100;
         s.bowSmear = 0;
         s.flipBow = 0;
       },
       {kRgb}},
      {"bow-flipped-full-smear",
       [](S& s) {
         // flipBow is left at its prepared value here, whereas the case before sets it to 0.
         s.bowBrightness = 100;
         s.bowSmear = 100;
       },
       {kRgb}},
      {"bow-under-sun",
       [](S& s) {
         s.bowBrightness = 100;
         s.bowRadius = 0;
         s.bowWidth = 0;
         s.sunRadius = 60;
       },
       {kRgb}},
      {"halo-wide-dim",
       [](S& s) {
         s.haloRadius = 100;
         s.haloBrightness = 30;
       },
       {kRgb}},
      {"body-swirls",
       [](S& s) {
         s.sunSwirlCount = 30;
         s.sunSwirlSize = 50;
         s.vortices = 0;
         s.sunRadius = 80;
       },
       {kRgb}},
      {"body-vortices-monopoles",
       [](S& s) {
         // vortices keeps its prepared value here; the next case sets it to 0 with the other
         // fields equal.
         s.monopoles = 1;
         s.sunRadius = 80;
       },
       {kRgb}},
      {"body-monopoles",
       [](S& s) {
         s.vortices = 0;
         s.monopoles = 1;
         s.sunRadius = 80;
       },
       {kRgb}},
      {"body-smear-max", [](S& s) { s.sunSmear = 100; }, {kRgb}},
      {"body-smear-none-detail-0",
       [](S& s) {
         s.sunSmear = 0;
         s.sunDetail = 0;
       },
       {kRgb}},
      {"body-detail-100-hot",
       [](S& s) {
         s.sunDetail = 100;
         s.sunColdHot = 100;
       },
       {kRgb}},
      {"master-brightness-100", [](S& s) { s.masterBrightness = 100; }, {kRgb, kGray}},
      {"centre-off-image",
       [](S& s) {
         s.xCenter = -0.15f;
         s.yCenter = 1.1f;
       },
       {kRgb}},
  };
  // The seeds need all 32 unsigned bits: 65537 cut to 16 bits would repeat seed 1, and 4000000007
  // does not fit a signed 32-bit integer.
  for (const uint32_t seed : {1u, 2024u, 65537u, 4000000007u})
    cases.push_back({"random-" + std::to_string(seed), dice(seed), {kRgb}});
  for (int32_t glue = 1; glue <= 19; ++glue) {
    char name[64];
    std::snprintf(name, sizeof name, "glue-%02d-%s", glue, kGlueNames[glue - 1]);
    std::vector<DocumentKind> documents{kRgb};
    if (glue == 10 || glue == 11) documents.insert(documents.end(), {kLayer, kClear});  // transparency
    if (glue == 16 || glue == 17) documents.push_back(kGray);
    // glue is captured by value, since the lambda runs after the loop has ended, and name is
    // copied into a string before the buffer is reused.
    cases.push_back({name, [glue](S& s) { s.glue = glue; }, documents});
  }
  return cases;
}

// Sixteen digits and the closing null fill the 17 characters. Leading zeros are kept, so 0xab
// gives 00000000000000ab, because the test compares hashes as text.
std::string hexHash(uint64_t hash) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

struct GoldenTable {
  std::vector<std::pair<std::string, uint64_t>> rows;  // in the order of the cases
};

// Renders each case over its documents at three depths and adds two rows per run, so the defaults
// case with its five documents gives 5 * 3 * 2 = 30 rows. Checks here use EXPECT, as gtest's
// ASSERT macros need a function that returns void; a failed run is reported and the table goes on.
GoldenTable renderEveryCase(InProcessPlugin& plugin) {
  GoldenTable table;
  for (const SettingsCase& settingsCase : settingsCases()) {
    const SettingsRecord settings = settingsFor(settingsCase.change);
    for (const DocumentKind& document : settingsCase.documents) {
      // The plugin is shared by all the runs, so the rectangle is set again for each document;
      // otherwise a floating selection would carry over into the next one.
      plugin.engine->controls.floatingSelection =
          document.picture == Picture::floating ? kFloatingSelection : PiRect32{};
      for (const int depth : {8, 16, 32}) {
        const std::string name = settingsCase.name + "/" + document.name + std::to_string(depth);
        const EngineDocument source = sourceDocument(document.picture, depth);
        const RunOutputs outputs = runFilterWithPreview(plugin, settings, source, kPreviewZoom);
        EXPECT_EQ(outputs.failure, "") << name;
        // A filter that returned its input untouched would still hash the same each time, so the
        // hashes alone could not tell that nothing was drawn once such a table was recorded.
        EXPECT_NE(outputs.final.pixels, source.pixels) << name << ": the final render drew nothing";
        EXPECT_EQ(outputs.previewWidth, kSide / kPreviewZoom) << name;
        EXPECT_EQ(outputs.previewHeight, kSide / kPreviewZoom) << name;
        // Gives keys such as defaults/rgb8/final and defaults/rgb8/preview-zoom2.
        table.rows.emplace_back(name + "/final", documentHash(outputs.final));
        table.rows.emplace_back(name + "/preview-zoom" + std::to_string(kPreviewZoom), bytesHash(outputs.preview));
      }
    }
  }
  return table;
}

// The heading lines start with #, which readGoldenFile skips; each row is a name, one space and
// the hash.
std::string tableText(const GoldenTable& table) {
  std::ostringstream text;
  text << "# FNV-1a 64 of each output of a " << kSide << " x " << kSide << " render over the test's fixed source:\n"
       << "# final renders over every sample (little-endian), previews at zoom " << kPreviewZoom << " over the\n"
       << "# 8-bit preview planes. Written by scripts/regenerate-golden-renders; a commit that\n"
       << "# changes a line says why its pixels changed.\n";
  for (const auto& [name, hash] : table.rows) text << name << ' ' << hexHash(hash) << '\n';
  return text.str();
}

// A file that cannot be opened gives an empty map, which the test rejects. Lines without two
// fields are ignored, and a repeated name keeps its last hash.
std::map<std::string, std::string> readGoldenFile(const std::string& path) {
  std::map<std::string, std::string> hashes;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, hash;
    if (fields >> name >> hash) hashes[name] = hash;
  }
  return hashes;
}

using GoldenRenderTest = InProcessPluginTest;

TEST_F(GoldenRenderTest, EveryOutputHashesAsRecorded) {
  const GoldenTable table = renderEveryCase(plugin);
  // Checked only after rendering, so the checks in renderEveryCase also apply when the table is
  // being written. The early return means no existing golden file is needed.
  if (const char* out = std::getenv("CORVANTIX_GOLDEN_RENDERS_OUT")) {
    std::ofstream(out) << tableText(table);
    std::printf("wrote %zu golden hashes to %s\n", table.rows.size(), out);
    return;
  }
  std::map<std::string, std::string> recorded = readGoldenFile(GOLDEN_RENDERS_FILE);
  // Stops here, as otherwise a missing file would be reported once for every row.
  ASSERT_FALSE(recorded.empty()) << GOLDEN_RENDERS_FILE << " holds no hashes";
  for (const auto& [name, hash] : table.rows) {
    const auto found = recorded.find(name);
    if (found == recorded.end()) {
      ADD_FAILURE() << name << ": no recorded hash (got " << hexHash(hash) << ")";
      continue;
    }
    EXPECT_EQ(found->second, hexHash(hash)) << name << ": recorded " << found->second << ", rendered " << hexHash(hash);
    // Matched names are removed, so what is left after the loop are recorded rows that no case
    // produces any more. The erase comes after the comparison, which still reads through found.
    recorded.erase(found);
  }
  for (const auto& [name, hash] : recorded) ADD_FAILURE() << name << ": recorded, but no case renders it";
}

}  // namespace

}  // namespace corvantix::hosts
