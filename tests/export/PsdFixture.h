// PSD exports of small patterned layers, written to a private folder and read back.
#pragma once

#include <cmath>

#include "ExportTestSupport.h"
#include "export/PsdFile.h"
#include "image/ImageBuffer.h"
#include "image/PixelAccess.h"
#include "settings/SettingsDefaults.h"

namespace corvantix {

// Supplies repeatable layers, the fixture that exports them, and the readers that take the layer
// data apart again. The pattern functions compute a pixel from its coordinates alone, so
// paintPattern can fill the writer's buffer and a test can later work out the same pixel for
// comparison. PsdExportTest passes paintPattern to the writer together with a PaintRequest,
// measures the expected size and then writes. The parsing helpers read big-endian data and report
// broken framing as test failures.
enum class LayerAlpha { opaque, transparent, varying };

// The pattern every test layer carries, per pixel type, on the buffer's own scale.
struct PatternPixel {
  // Wide enough for 32768, the full scale of 16-bit buffers, which int16_t could not hold.
  int32_t red, green, blue, alpha;
};

// Different factors for x and y in red, green and alpha make swapped axes or planes visible. At
// (1, 0) the pixel is red 37, green 5, blue 3, with varying alpha 29.
inline PatternPixel pattern8(int32_t x, int32_t y, LayerAlpha alpha) {
  const int32_t a = alpha == LayerAlpha::opaque ? 255 : alpha == LayerAlpha::transparent ? 0 : (x * 29 + y * 13) % 256;
  return {(x * 37 + y * 11) % 256, (x * 5 + y * 71) % 256, ((x ^ y) * 3) % 256, a};
}

inline PatternPixel pattern16(int32_t x, int32_t y, LayerAlpha alpha) {
  // The scale includes 32768, hence the remainder by 32769. Varying alpha is 0 at (0, 0), so the
  // full-scale red there shows in the layer but not in the blended image.
  const int32_t a = alpha == LayerAlpha::opaque        ? 32768
                    : alpha == LayerAlpha::transparent ? 0
                                                       : (x * 2903 + y * 1301) % 32769;
  // Full scale appears in the red plane at (0, 0) to exercise its conversion to 65535.
  const int32_t red = x == 0 && y == 0 ? 32768 : (x * 1031 + y * 97) % 32768;
  return {red, (x * 509 + y * 7001) % 32769, ((x ^ y) * 300) % 32769, a};
}

inline RgbaFloat patternFloat(int32_t x, int32_t y) {
  // Blue lies above 1 to catch clamping, while alpha runs from 0 to 1 in sixths.
  return {0.5f + 0.01f * float(x), 0.02f * float(y), 1.5f, float((x + y) % 7) / 6.0f};
}

struct PaintRequest {
  LayerAlpha alpha;
  int32_t paints;
};

inline void paintPattern(ImageBuffer& target, void* context) {
  // The context must point to a PaintRequest; the cast cannot check it. exportInto passes the
  // fixture's own member.
  auto& request = *static_cast<PaintRequest*>(context);
  ++request.paints;
  for (int32_t y = 0; y < target.height[0]; ++y)
    for (int32_t x = 0; x < target.width[0]; ++x) {
      // A pixel type other than the two integer ones is painted as floats.
      if (target.pixelType == kPixelRGBA8) {
        const PatternPixel p = pattern8(x, y, request.alpha);
        writeRaw8(target, 0, x, y, p.red, p.green, p.blue, p.alpha);
      } else if (target.pixelType == kPixelRGBA16) {
        const PatternPixel p = pattern16(x, y, request.alpha);
        writeRaw16(target, 0, x, y, p.red, p.green, p.blue, p.alpha);
      } else {
        writeRawFloat(target, 0, x, y, patternFloat(x, y));
      }
    }
}

inline SettingsRecord plainSettings() {
  SettingsRecord settings{};
  prepareSettings(settings);
  // This glue with a flat sun adds no keywords, so tests start from the program name alone.
  settings.glue = 1;
  settings.sunType = kSunFlat;
  return settings;
}

class PsdExportTest : public ExportFolderTest {
 protected:
  // Writes the export into name (over whatever the file holds) and returns the result code.
  int exportInto(const std::string& name, const PsdExportSettings& e, LayerAlpha alpha = LayerAlpha::varying) {
    // Counts start again with each export, so a test that exports repeatedly sees the last run
    // only.
    request = PaintRequest{alpha, 0};
    completedLayers = 0;
    FileHandle file;
    if (!openFileForWriting(path(name).c_str(), LinkPolicy::follow, file)) return kPsdFileNotOpened;
    // An empty profile is passed as null with size 0. The sources hold addresses of fixture
    // members, which outlive the write. The date is fixed so that the metadata can be compared.
    const PsdSources sources{&settings, profile.empty() ? nullptr : profile.data(), int32_t(profile.size()),
                             CalendarDate{2026, 12, 18}, PsdLayerSource{paintPattern, &request, &completedLayers}};
    // Measured from the same settings and sources as the write below, before any byte is written.
    expectedSize = measurePsdFile(e, sources);
    return writePsdFile(file, e, sources);
  }

  std::vector<uint8_t> exportBytes(const PsdExportSettings& e, LayerAlpha alpha = LayerAlpha::varying) {
    // A non-fatal check, since GoogleTest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_EQ(exportInto("export.psd", e, alpha), 0);
    return fileBytes(path("export.psd"));
  }

  SettingsRecord settings = plainSettings();
  std::vector<uint8_t> profile;
  PaintRequest request{};
  int32_t completedLayers = 0;
  uint64_t expectedSize = 0;
};

// The layer information as the published format lays it out.
struct ParsedLayer {
  // In the order in which the file stores the rectangle.
  uint32_t top, left, bottom, right;
  std::vector<std::pair<int32_t, uint32_t>> channels;  // id, data length
  std::string blend;
  uint32_t opacity, clipping, flags, extraLength;
  std::string name;
  std::vector<std::vector<uint8_t>> channelData;  // samples after the compression code
};

// Expects the cursor on the layer count, just after the length field, and leaves it behind the
// last channel's samples.
inline ParsedLayer parseLayerInfo(ByteCursor& in, uint32_t bytesPerChannel) {
  ParsedLayer layer{};
  const std::size_t start = in.at;
  EXPECT_EQ(in.u16(), 1u) << "layer count";
  layer.top = in.u32();
  layer.left = in.u32();
  layer.bottom = in.u32();
  layer.right = in.u32();
  const uint32_t channels = in.u16();
  for (uint32_t c = 0; c < channels; ++c) {
    // The cast through int16_t turns the stored 0xFFFF into -1. Reading the id in its own
    // statement fixes the order of the two reads, which function arguments would not.
    const auto id = int32_t(int16_t(in.u16()));
    layer.channels.emplace_back(id, in.u32());
  }
  EXPECT_EQ(in.text(4), "8BIM");
  layer.blend = in.text(4);
  layer.opacity = in.u8();
  layer.clipping = in.u8();
  layer.flags = in.u8();
  in.u8();
  layer.extraLength = in.u32();
  // The extra length counts from here, so the jump below can pass the name's padding without
  // parsing it.
  const std::size_t extraStart = in.at;
  EXPECT_EQ(in.u32(), 0u) << "layer mask data";
  const uint32_t ranges = in.u32();
  in.take(ranges);
  const uint32_t nameLength = in.u8();
  layer.name = in.text(nameLength);
  in.at = extraStart + layer.extraLength;
  EXPECT_EQ(in.at - start, 2u + 114u) << "one layer record of 114 bytes";
  // A size in bytes. Right times bottom is the area only for a layer that starts at (0, 0), as
  // these do.
  const std::size_t samples = std::size_t(layer.right) * layer.bottom * bytesPerChannel;
  for (uint32_t c = 0; c < channels; ++c) {
    EXPECT_EQ(in.u16(), 0u) << "raw channel";
    layer.channelData.push_back(in.take(samples));
  }
  return layer;
}

// The caller must keep both bytes within the vector; there is no bounds check.
inline uint32_t be16At(const std::vector<uint8_t>& bytes, std::size_t at) {
  return uint32_t(bytes[at]) << 8 | bytes[at + 1];
}
inline uint32_t be32At(const std::vector<uint8_t>& bytes, std::size_t at) {
  return be16At(bytes, at) << 16 | be16At(bytes, at + 2);
}
inline float floatAt(const std::vector<uint8_t>& bytes, std::size_t at) {
  // The value is assembled by shifts, so the host's byte order does not matter, and memcpy then
  // reinterprets the bits without breaking aliasing rules.
  const uint32_t bits = be32At(bytes, at);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

}  // namespace corvantix
