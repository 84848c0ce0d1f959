// The PSD writer's bytes, section by section, for 8-, 16- and 32-bit layers.
#include "PsdFixture.h"
#include "settings/MakerInfo.h"

namespace corvantix {

namespace {

// Document samples run from 0 to 32768 and the file's from 0 to 65535, so 16384 becomes 32768. The
// top value is its own case because twice 32768 is 65536, which wraps to 0 in 16 bits.
uint16_t expected16(int32_t v) { return v == 32768 ? uint16_t(65535) : uint16_t(2 * v); }

uint32_t gridOf(int32_t x, int32_t y, bool sixteen) {
  // Squares are 8 pixels wide and light where both square numbers are odd or both even: (0, 0) is
  // light, (8, 0) gives 1 against 0 and is dark, (8, 8) is light again.
  const bool light = ((x / 8) % 2) == ((y / 8) % 2);
  // The 16-bit shades are the 8-bit ones times 128, on the 0 to 32768 scale. A light square is
  // therefore 32640 and reaches the file as 65280, not 65535.
  return sixteen ? (light ? 32640 : 26112) : (light ? 255 : 204);
}

// Alpha comes first, matching the layer's channel order -1, 0, 1, 2. The merged image puts its
// colours first, so its tests pick their planes themselves.
int32_t channelOf(const PatternPixel& p, int channel) {
  const int32_t values[4] = {p.alpha, p.red, p.green, p.blue};
  return values[channel];
}

// The layer information in the plain place at every depth, then the global mask and the
// depth's tagged blocks; checks the framing on the way.
ParsedLayer layerOf(const std::vector<uint8_t>& bytes, const ParsedPsd& psd, uint32_t bytesPerChannel) {
  ByteCursor in{bytes, psd.layerSectionStart};
  const uint32_t length = in.u32();
  const bool floats = bytesPerChannel == 4;
  // An empty tagged block takes 12 bytes: 8 of signature and key, 4 of length. LMsk carries 14
  // more, hence 26. The total is 0 at 8 bits, 12 at 16 bits and 50 at 32 bits.
  const uint32_t blocks = bytesPerChannel == 1 ? 0 : floats ? 12 + 26 + 12 : 12;
  // The two fours are the length field of the layer information and the empty global mask's length
  // field.
  EXPECT_EQ(psd.layerSectionLength, 4 + length + 4 + blocks);
  ParsedLayer layer = parseLayerInfo(in, bytesPerChannel);
  // The layer parser has to end exactly where the stored length says; otherwise the reads below
  // would take pixel bytes for the mask and the blocks.
  EXPECT_EQ(in.at, psd.layerSectionStart + 4 + length);
  EXPECT_EQ(in.u32(), 0u) << "global layer mask";
  if (bytesPerChannel != 1) {
    EXPECT_EQ(in.text(8), floats ? "8BIMMt32" : "8BIMMt16");
    EXPECT_EQ(in.u32(), 0u);
  }
  if (floats) {
    EXPECT_EQ(in.text(8), "8BIMLMsk");
    EXPECT_EQ(in.u32(), 14u);
    EXPECT_EQ(in.take(14), (std::vector<uint8_t>{0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0x32, 0x80, 0}));
    EXPECT_EQ(in.text(8), "8BIMPat3");
    EXPECT_EQ(in.u32(), 0u);
  }
  // Nothing may lie between the last block and the compression code of the merged image.
  EXPECT_EQ(in.at, psd.mergedStart);
  return layer;
}

std::vector<uint32_t> resourceIds(const ParsedPsd& psd) {
  std::vector<uint32_t> ids;
  for (const PsdResourceBlock& block : psd.resources) ids.push_back(block.id);
  return ids;
}

TEST_F(PsdExportTest, EightBitFileHasTheSizesOfItsSections) {
  const int32_t w = 13, h = 7;
  const std::vector<uint8_t> bytes = exportBytes(psdExportSettingsFor(w, h, 8));
  const ParsedPsd psd = parsePsdSections(bytes);
  EXPECT_EQ(psd.channels, 3u);
  EXPECT_EQ(psd.depth, 8u);
  EXPECT_EQ(psd.mode, 3u);
  EXPECT_EQ(psd.width, uint32_t(w));
  EXPECT_EQ(psd.height, uint32_t(h));
  EXPECT_TRUE(psd.colourModeData.empty());
  // The 124 bytes are the layer count (2), the layer record (114) and a compression code for each
  // of four channels (8). For 13 by 7 that makes 124 + 364 = 488, and the section is 8 longer,
  // 496.
  EXPECT_EQ(be32At(bytes, psd.layerSectionStart), uint32_t(124 + 4 * w * h));
  EXPECT_EQ(psd.layerSectionLength, uint32_t(124 + 4 * w * h + 8));
  // Four planes follow the 2-byte compression code although the header counts three channels: 2 +
  // 4 * 91 = 366 bytes.
  EXPECT_EQ(bytes.size() - psd.mergedStart, std::size_t(2 + 4 * w * h));
  EXPECT_EQ(bytes.size(), expectedSize);
  EXPECT_EQ(request.paints, 1);
  EXPECT_EQ(completedLayers, 1);
}

TEST_F(PsdExportTest, LayerRecordAndChannelsAtEveryDepth) {
  const int32_t w = 11, h = 9;
  for (const int32_t bits : {8, 16, 32}) {
    SCOPED_TRACE(bits);
    const PsdExportSettings e = psdExportSettingsFor(w, h, bits);
    const std::vector<uint8_t> bytes = exportBytes(e);
    const ParsedPsd psd = parsePsdSections(bytes);
    EXPECT_EQ(psd.depth, uint32_t(bits));
    EXPECT_EQ(psd.channels, bits == 16 ? 4u : 3u);
    const ParsedLayer layer = layerOf(bytes, psd, uint32_t(e.bytesPerChannel));
    EXPECT_EQ(layer.top, 0u);
    EXPECT_EQ(layer.left, 0u);
    EXPECT_EQ(layer.bottom, uint32_t(h));
    EXPECT_EQ(layer.right, uint32_t(w));
    // A channel's length counts its 2-byte compression code. For 11 by 9 it is 101, 200 or 398
    // bytes at 8, 16 and 32 bits.
    const uint32_t channelLength = uint32_t(e.bytesPerChannel * w * h + 2);
    EXPECT_EQ(layer.channels, (std::vector<std::pair<int32_t, uint32_t>>{
                                  {-1, channelLength}, {0, channelLength}, {1, channelLength}, {2, channelLength}}));
    EXPECT_EQ(layer.blend, "norm");
    EXPECT_EQ(layer.opacity, 255u);
    EXPECT_EQ(layer.clipping, 0u);
    // 40 is 8 with 32 added; the 32-bit layer goes without the 32.
    EXPECT_EQ(layer.flags, bits == 32 ? 8u : 40u);
    EXPECT_EQ(layer.extraLength, 56u);
    EXPECT_EQ(layer.name, "layer 1");
    ASSERT_EQ(layer.channelData.size(), 4u);
    for (int channel = 0; channel < 4; ++channel)
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
          const std::vector<uint8_t>& data = layer.channelData[std::size_t(channel)];
          const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
          if (bits == 8) {
            ASSERT_EQ(data[i], channelOf(pattern8(x, y, LayerAlpha::varying), channel))
                << channel << " " << x << "," << y;
          } else if (bits == 16) {
            ASSERT_EQ(be16At(data, 2 * i), expected16(channelOf(pattern16(x, y, LayerAlpha::varying), channel)))
                << channel << " " << x << "," << y;
          } else {
            const RgbaFloat p = patternFloat(x, y);
            const float values[4] = {p.alpha, p.red, p.green, p.blue};
            // Exact equality on purpose: the floats have to reach the file without scaling or
            // rounding.
            ASSERT_EQ(floatAt(data, 4 * i), values[channel]) << channel << " " << x << "," << y;
          }
        }
    EXPECT_EQ(bytes.size(), expectedSize);
  }
}

TEST_F(PsdExportTest, EightBitMergedImageLiesOverTheTransparencyGrid) {
  // Both sides exceed two squares and are no multiple of 8, so the grid turns dark and light again
  // and ends in a cut square.
  const int32_t w = 20, h = 18;
  for (const LayerAlpha alpha : {LayerAlpha::opaque, LayerAlpha::transparent, LayerAlpha::varying}) {
    SCOPED_TRACE(int(alpha));
    const std::vector<uint8_t> bytes = exportBytes(psdExportSettingsFor(w, h, 8), alpha);
    const ParsedPsd psd = parsePsdSections(bytes);
    ASSERT_EQ(be16At(bytes, psd.mergedStart), 0u);
    const uint8_t* planes = bytes.data() + psd.mergedStart + 2;
    for (int plane = 0; plane < 4; ++plane)
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
          const PatternPixel p = pattern8(x, y, alpha);
          // The fourth plane is alpha treated like a colour: it is blended over the grid too, so
          // an alpha of 100 on a light square is stored as 194, and a wholly transparent layer
          // leaves the grid there.
          const int32_t v = plane == 0 ? p.red : plane == 1 ? p.green : plane == 2 ? p.blue : p.alpha;
          const uint32_t g = gridOf(x, y, false);
          // The division drops the remainder, and the writer has to match it. With grid 204, alpha
          // 100 and value 50 it is (204 * 155 + 5000) / 255 = 143.
          uint32_t expected = (g * uint32_t(255 - p.alpha) + uint32_t(v * p.alpha)) / 255;
          if (alpha == LayerAlpha::opaque) expected = uint32_t(v);  // the layer itself, alpha 255
          if (alpha == LayerAlpha::transparent) expected = g;       // the grid alone
          // Planes follow one another whole, not interleaved: with 20 by 18 pixels, plane 1 starts
          // at byte 360.
          ASSERT_EQ(planes[(plane * h + y) * w + x], expected) << plane << " " << x << "," << y;
        }
    if (alpha == LayerAlpha::transparent) {
      EXPECT_EQ(planes[0], 255);  // (0, 0): light square
      EXPECT_EQ(planes[8], 204);  // (8, 0): dark square
      EXPECT_EQ(planes[8 * w + 8], 255);
    }
  }
}

TEST_F(PsdExportTest, SixteenBitMergedImageHasFivePlanesTheLastTwoOpaque) {
  const int32_t w = 17, h = 10;
  const std::vector<uint8_t> bytes = exportBytes(psdExportSettingsFor(w, h, 16));
  const ParsedPsd psd = parsePsdSections(bytes);
  EXPECT_EQ(psd.channels, 4u);
  ASSERT_EQ(bytes.size() - psd.mergedStart, std::size_t(2 + 5 * 2 * w * h));
  const std::size_t planes = psd.mergedStart + 2;
  for (int plane = 0; plane < 5; ++plane)
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const PatternPixel p = pattern16(x, y, LayerAlpha::varying);
        // Stays as it is for planes 3 and 4, whatever the layer's alpha.
        uint32_t expected = 65535;
        if (plane < 3) {
          const int64_t v = plane == 0 ? p.red : plane == 1 ? p.green : p.blue;
          // Shifting by 15 divides by 32768, the full alpha. Blending comes before the conversion
          // to file range: value 16384 at alpha 16384 over a light square gives 24512, stored as
          // 49024.
          expected = expected16(int32_t((v * p.alpha + int64_t(gridOf(x, y, true)) * (32768 - p.alpha)) >> 15));
        }
        ASSERT_EQ(be16At(bytes, planes + 2 * std::size_t((plane * h + y) * w + x)), expected)
            << plane << " " << x << "," << y;
      }
}

TEST_F(PsdExportTest, ThirtyTwoBitFileCarriesHdrResourcesKeywordsAndTheLayerFloats) {
  const int32_t w = 9, h = 6;
  const std::vector<uint8_t> bytes = exportBytes(psdExportSettingsFor(w, h, 32));
  const ParsedPsd psd = parsePsdSections(bytes);
  EXPECT_TRUE(psd.colourModeData.empty());
  ASSERT_NE(findResource(psd, 1069), nullptr);
  EXPECT_EQ(findResource(psd, 1069)->data, (std::vector<uint8_t>{0, 1, 0, 0, 0, 0x0C}));
  ASSERT_NE(findResource(psd, 1072), nullptr);
  EXPECT_EQ(findResource(psd, 1072)->data, std::vector<uint8_t>{1});
  ASSERT_NE(findResource(psd, 1028), nullptr);
  EXPECT_EQ(iptcKeywords(findResource(psd, 1028)->data),
            (std::vector<std::string>{"Corvantix", "HDR", "high dynamic range"}));
  ASSERT_EQ(bytes.size() - psd.mergedStart, std::size_t(2 + 4 * 4 * w * h));
  for (int plane = 0; plane < 4; ++plane)
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const RgbaFloat p = patternFloat(x, y);
        // Colours first and alpha last, unlike the layer's channels, and the values are the
        // layer's own, not blended over the grid.
        const float values[4] = {p.red, p.green, p.blue, p.alpha};
        ASSERT_EQ(floatAt(bytes, psd.mergedStart + 2 + 4 * std::size_t((plane * h + y) * w + x)), values[plane]);
      }
}

TEST_F(PsdExportTest, ImageResourcesInTheirOrder) {
  std::vector<uint8_t> bytes = exportBytes(psdExportSettingsFor(4, 4, 8));
  ParsedPsd psd = parsePsdSections(bytes);
  EXPECT_EQ(resourceIds(psd), (std::vector<uint32_t>{1001, 1005, 1011, 1016, 1035, 1028, 1058, 1024, 1026}));
  // Sizes of the first five resources only, in file order; the others are checked by content
  // below.
  const std::vector<std::size_t> sizes = {120, 16, 9, 112, std::strlen(kMakerWebsite)};
  for (std::size_t i = 0; i < sizes.size(); ++i) EXPECT_EQ(psd.resources[i].data.size(), sizes[i]) << i;
  EXPECT_EQ(psd.resources[1].data, (std::vector<uint8_t>{0, 0x48, 0, 0, 0, 1, 0, 1, 0, 0x48, 0, 0, 0, 1, 0, 1}));
  EXPECT_EQ(psd.resources[2].data, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 1}));
  // One record is 2 + 22 + 4 = 28 bytes, and four equal ones fill the 112 of the resource.
  std::vector<uint8_t> transfer = {0, 0};
  for (int i = 0; i < 11; ++i) transfer.insert(transfer.end(), {0xFF, 0xFF});
  transfer.insert(transfer.end(), {0x03, 0xE8, 0, 0});
  for (int record = 0; record < 4; ++record)
    EXPECT_TRUE(std::equal(transfer.begin(), transfer.end(), psd.resources[3].data.begin() + 28 * record));
  EXPECT_EQ(std::string(psd.resources[4].data.begin(), psd.resources[4].data.end()), kMakerWebsite);
  const std::vector<uint8_t>& iptc = psd.resources[5].data;
  // The evening byte belongs to the data here. The opening set takes 7 bytes and a lone
  // "Corvantix" keyword 14, which makes 21, so one more must be counted.
  EXPECT_EQ(iptc.size() % 2, 0u);
  EXPECT_EQ(std::vector<uint8_t>(iptc.begin(), iptc.begin() + 7), (std::vector<uint8_t>{0x1C, 2, 0, 0, 2, 0, 2}));
  const std::vector<uint8_t>& exif = psd.resources[6].data;
  ASSERT_EQ(exif.size(), 36u);
  // The explicit lengths keep the NUL inside each literal; without them the strings would end
  // before it.
  EXPECT_EQ(std::string(exif.begin(), exif.begin() + 4), std::string("MM\0*", 4));
  EXPECT_EQ(std::string(exif.end() - 10, exif.end()), std::string("Corvantix\0", 10));
  EXPECT_EQ(psd.resources[7].data, (std::vector<uint8_t>{0, 1}));
  EXPECT_EQ(psd.resources[8].data, (std::vector<uint8_t>{0, 0}));

  // A profile adds resource 1039 after 1035, and the 32-bit depth adds 1069 and 1072 before 1024.
  profile = {1, 2, 3, 4, 5, 6, 7, 8};
  bytes = exportBytes(psdExportSettingsFor(4, 4, 32));
  psd = parsePsdSections(bytes);
  EXPECT_EQ(resourceIds(psd),
            (std::vector<uint32_t>{1001, 1005, 1011, 1016, 1035, 1039, 1028, 1058, 1069, 1072, 1024, 1026}));
  EXPECT_EQ(findResource(psd, 1039)->data, profile);
}

TEST_F(PsdExportTest, AnOddSizedProfileIsPaddedInsideTheSection) {
  profile = {9, 8, 7, 6, 5};
  const std::vector<uint8_t> bytes = exportBytes(psdExportSettingsFor(3, 3, 8));
  const ParsedPsd psd = parsePsdSections(bytes);  // checks the pad byte and the section's end
  const PsdResourceBlock* block = findResource(psd, 1039);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->data, profile);
  // The length field sits 8 bytes into the block, after the signature (4), the id (2) and the
  // empty name (2).
  EXPECT_EQ(be32At(bytes, block->offset + 8), 5u) << "the pad is not counted in the data length";
  const PsdResourceBlock* next = findResource(psd, 1028);
  ASSERT_NE(next, nullptr);
  // 12 bytes of block header, then 5 of profile and 1 of padding.
  EXPECT_EQ(next->offset, block->offset + 12 + 6);
  EXPECT_EQ(bytes.size(), expectedSize);
}

TEST_F(PsdExportTest, KeywordsFollowTheSunAndTheGlue) {
  struct Case {
    int32_t sunType, vortices, monopoles, glue, bits;
    std::vector<std::string> keywords;
  };
  // Flat suns get no vortices or monopoles keyword even with both set, 16 bits adds nothing, and
  // the HDR words come before those of the sun.
  const Case cases[] = {
      {kSunFlat, 0, 0, 1, 8, {"Corvantix"}},
      {kSunFlat, 1, 1, 1, 16, {"Corvantix"}},
      {kSunEclipse, 0, 0, 10, 8, {"Corvantix", "eclipse", "screen"}},
      {kSunNormal, 1, 1, 1, 8, {"Corvantix", "vortices", "monopoles"}},
      {kSunNormal, 0, 3, 14, 8, {"Corvantix", "monopoles", "superlay"}},
      {kSunEclipse, 0, 0, 1, 32, {"Corvantix", "HDR", "high dynamic range", "eclipse"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keywords.back());
    // Settings outlive the loop's turn, so each case sets all four fields.
    settings.sunType = c.sunType;
    settings.vortices = c.vortices;
    settings.monopoles = c.monopoles;
    settings.glue = c.glue;
    const ParsedPsd psd = parsePsdSections(exportBytes(psdExportSettingsFor(2, 2, c.bits)));
    ASSERT_NE(findResource(psd, 1028), nullptr);
    EXPECT_EQ(iptcKeywords(findResource(psd, 1028)->data), c.keywords);
  }
}

TEST_F(PsdExportTest, ExportOverALongerFileLeavesNothingBehind) {
  const PsdExportSettings e = psdExportSettingsFor(6, 5, 16);
  // Far longer than the new file, so an export that didn't cut the old one would leave a tail of
  // 0xAB.
  writeFileBytes(path("old.psd"), std::vector<uint8_t>(100000, 0xAB));
  ASSERT_EQ(exportInto("old.psd", e), 0);
  ASSERT_EQ(exportInto("fresh.psd", e), 0);
  const std::vector<uint8_t> replaced = fileBytes(path("old.psd"));
  EXPECT_EQ(replaced.size(), expectedSize);
  EXPECT_EQ(replaced, fileBytes(path("fresh.psd")));
}

TEST_F(PsdExportTest, NoBufferMeansNothingWritten) {
  writeFileBytes(path("kept.psd"), {1, 2, 3});
  // A width of 0 has to be refused before the target is opened for writing, or the old bytes would
  // be gone.
  EXPECT_EQ(exportInto("kept.psd", psdExportSettingsFor(0, 5, 8)), kPsdBufferNotCreated);
  EXPECT_EQ(fileBytes(path("kept.psd")), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(request.paints, 0);
}

// The disk fills in the header, in the resources, in the layer and in the flattened copy, or
// just before the last byte: each is reported, and only a file written to its end is a success.
TEST_F(PsdExportTest, AWriteThatFailsAnywhereIsReported) {
  const PsdExportSettings e = psdExportSettingsFor(120, 90, 8);
  ASSERT_EQ(exportInto("whole.psd", e), 0);
  const rlim_t size = fileBytes(path("whole.psd")).size();
  ASSERT_EQ(size, expectedSize);
  // 20 bytes end inside the 26-byte header, 400 among the resources, half the size in the layer's
  // pixels, and size - 1 lacks only the last byte of the flattened copy.
  for (const rlim_t room : {rlim_t{0}, rlim_t{20}, rlim_t{400}, size / 2, size - 1}) {
    // The export runs in a child process, so only its exit status and the files come back, and the
    // result code has to fit in a byte.
    EXPECT_EQ(withFileSizeLimit(room, [&] { return exportInto("full.psd", e); }), kPsdNotWritten) << room;
  }
  // The limit is inclusive: room for exactly the whole file is enough.
  EXPECT_EQ(withFileSizeLimit(size, [&] { return exportInto("full.psd", e); }), 0);
  EXPECT_EQ(fileBytes(path("full.psd")), fileBytes(path("whole.psd")));
}

TEST(PsdExportSettings, DepthChoosesTheSampleSize) {
  EXPECT_EQ(psdExportSettingsFor(5, 4, 8).bytesPerChannel, 1);
  EXPECT_EQ(psdExportSettingsFor(5, 4, 16).bytesPerChannel, 2);
  EXPECT_EQ(psdExportSettingsFor(5, 4, 32).bytesPerChannel, 4);
  // A depth other than 16 or 32 falls back to one byte, as 1 does here.
  EXPECT_EQ(psdExportSettingsFor(5, 4, 1).bytesPerChannel, 1);
  EXPECT_EQ(psdPixelType(psdExportSettingsFor(5, 4, 16)), kPixelRGBA16);
  EXPECT_EQ(psdPixelType(psdExportSettingsFor(5, 4, 32)), kPixelRGBAFloat);
}

}  // namespace

}  // namespace corvantix
