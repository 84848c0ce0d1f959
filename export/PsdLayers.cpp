/*
 * Writes the layer and mask section in a single forward pass. Since each length field precedes its
 * data, the sizes are computed from the export settings alone, and the putting functions must emit
 * exactly the bytes their measuring counterparts count. All records come first; then each layer is
 * painted into the one shared buffer and read back channel by channel. The buffer still holds the
 * last painted layer when the section ends.
 */
#include "export/PsdLayers.h"

#include "export/PsdSamples.h"
#include "image/PixelAccess.h"

namespace corvantix {

namespace {

constexpr char kLayerName[] = "layer 1";
constexpr uint32_t kNameLength = sizeof kLayerName - 1;
// One length byte plus the name, rounded up to a multiple of 4: "layer 1" gives 1 + 7 = 8, which
// needs no padding.
constexpr uint32_t kPaddedNameSize = (1 + kNameLength + 3) / 4 * 4;
constexpr uint32_t kBlendingRangesSize = 40;
constexpr uint32_t kExtraDataSize = 4 + 4 + kBlendingRangesSize + kPaddedNameSize;
// 16 + 2 + 24 + 16 + 56 = 114: a change to the name's padded size or to putLayerRecord has to be
// carried into kPsdLayerRecordSize, which measureLayerInfo relies on.
static_assert(16 + 2 + 4 * 6 + 4 + 4 + 4 + 4 + kExtraDataSize == kPsdLayerRecordSize);

// Channel IDs in the order the channel data follows.
enum PsdChannel : int16_t { kTransparency = -1, kRed = 0, kGreen = 1, kBlue = 2 };
constexpr PsdChannel kLayerChannels[] = {kTransparency, kRed, kGreen, kBlue};

// The 32-bit depth's mask colour and opacity: colour space 0, FFFF/0/0/0, opacity 50, flag 128.
constexpr uint8_t kLayerMaskBlock[14] = {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00,
                                         0x00, 0x00, 0x00, 0x00, 0x32, 0x80, 0x00};

uint32_t samplesPerChannel(const PsdExportSettings& e) {
  return uint32_t(e.bytesPerChannel) * uint32_t(e.width) * uint32_t(e.height);
}

// The layer information with its length field.
uint32_t layerInfoSize(const PsdExportSettings& e) { return 4 + measureLayerInfo(e); }

void putLayerRecord(PsdOutput& out, const PsdExportSettings& e) {
  putPsd32(out, 0);  // top
  putPsd32(out, 0);  // left
  putPsd32(out, uint32_t(e.height));
  putPsd32(out, uint32_t(e.width));
  putPsd16(out, 4);
  for (const PsdChannel channel : kLayerChannels) {
    // The cast turns kTransparency, -1, into 0xFFFF.
    putPsd16(out, uint16_t(channel));
    // The 2 extra bytes are the compression code putChannel writes ahead of the samples.
    putPsd32(out, samplesPerChannel(e) + 2);
  }
  putPsdBytes(out, "8BIMnorm", 8);
  putPsd8(out, 255);                              // opacity
  putPsd8(out, 0);                                // clipping
  putPsd8(out, e.bytesPerChannel == 4 ? 8 : 40);  // flags
  putPsd8(out, 0);                                // filler
  putPsd32(out, kExtraDataSize);
  putPsd32(out, 0);  // no layer mask
  putPsd32(out, kBlendingRangesSize);
  for (int i = 0; i < 5; ++i) putPsdBytes(out, "\x00\x00\xFF\xFF\x00\x00\xFF\xFF", 8);
  putPsd8(out, kNameLength);
  putPsdBytes(out, kLayerName, kNameLength);
  putPsdZeros(out, kPaddedNameSize - 1 - kNameLength);
}

int32_t channelOf8(uint32_t word, PsdChannel channel) {
  switch (channel) {
    case kTransparency: return alphaOf(word);
    case kRed: return redOf(word);
    case kGreen: return greenOf(word);
    case kBlue: return blueOf(word);
  }
  return 0;
}

template <typename Pixel>
auto channelOf(const Pixel& pixel, PsdChannel channel) {
  // Blue leaves the switch so that the function ends in a return whatever the value.
  switch (channel) {
    case kTransparency: return pixel.alpha;
    case kRed: return pixel.red;
    case kGreen: return pixel.green;
    case kBlue: break;
  }
  return pixel.blue;
}

void putChannel(PsdOutput& out, const PsdExportSettings& e, const ImageBuffer& buffer, PsdChannel channel) {
  putPsd16(out, 0);  // raw
  for (int32_t y = 0; y < e.height; ++y)
    for (int32_t x = 0; x < e.width; ++x) {
      // The 16-bit and float pixels share channelOf, while an 8-bit pixel arrives as one packed
      // word and needs channelOf8.
      if (e.bytesPerChannel == 2)
        putPsd16(out, psdSample16(channelOf(readRaw16(buffer, 0, x, y), channel)));
      else if (e.bytesPerChannel == 4)
        putPsd32(out, psdFloatBits(channelOf(readRawFloat(buffer, 0, x, y), channel)));
      else
        putPsd8(out, uint8_t(channelOf8(readRaw8(buffer, 0, x, y), channel)));
    }
  flushPsdOutput(out);
}

void putLayerInfo(PsdOutput& out, const PsdExportSettings& e, ImageBuffer& buffer, const PsdLayerSource& source) {
  putPsd32(out, measureLayerInfo(e));
  putPsd16(out, uint16_t(e.layerCount));
  for (int32_t layer = 0; layer < e.layerCount; ++layer) putLayerRecord(out, e);
  // Layers share the buffer, so each one's channels go out before the next is painted over them.
  for (int32_t layer = 0; layer < e.layerCount; ++layer) {
    if (source.paint) source.paint(buffer, source.context);
    for (const PsdChannel channel : kLayerChannels) putChannel(out, e, buffer, channel);
    if (source.completedLayers) ++*source.completedLayers;
  }
  // The same parity test as in measureLayerInfo, so that the length written ahead stays true.
  if (measureChannelData(e) * uint32_t(e.layerCount) % 2 != 0) putPsd8(out, 0);
}

void putTaggedBlockHead(PsdOutput& out, const char* key) {
  putPsdBytes(out, "8BIM", 4);
  putPsdBytes(out, key, 4);
}

}  // namespace

uint32_t measureChannelData(const PsdExportSettings& e) { return 4 * (samplesPerChannel(e) + 2); }

uint32_t measureLayerInfo(const PsdExportSettings& e) {
  // At 10 × 10 pixels and 8 bits, one layer has 4 * (100 + 2) = 408 bytes of channel data, so the
  // result is 2 + 114 + 408 = 524.
  const uint32_t channelData = measureChannelData(e) * uint32_t(e.layerCount);
  return 2 + kPsdLayerRecordSize * uint32_t(e.layerCount) + channelData + channelData % 2;
}

// After the global mask: 16 bits mark their depth with an empty "Mt16", 32 bits with an empty
// "Mt32", the layer mask colour and an empty pattern list.
uint32_t taggedBlocksSize(const PsdExportSettings& e) {
  // An empty block takes 12 bytes: signature, key and length. For 32 bits that makes 12 + 12 + 14
  // + 12 = 50.
  switch (e.bytesPerChannel) {
    case 2: return 12;
    case 4: return 12 + 12 + sizeof kLayerMaskBlock + 12;
    default: return 0;
  }
}

uint32_t measureLayerAndMaskSection(const PsdExportSettings& e) { return layerInfoSize(e) + 4 + taggedBlocksSize(e); }

// Every depth keeps its layer in the plain layer information: GIMP 2.10 reads no layer from
// the "Lr16" and "Lr32" blocks, and the other readers take either place.
void putLayerAndMaskSection(PsdOutput& out, const PsdExportSettings& e, ImageBuffer& buffer,
                            const PsdLayerSource& source) {
  putPsd32(out, measureLayerAndMaskSection(e));
  putLayerInfo(out, e, buffer, source);
  putPsd32(out, 0);  // no global layer mask
  // These blocks must match taggedBlocksSize byte for byte, as the section's length is already
  // written.
  if (e.bytesPerChannel != 1) {
    const bool floats = e.bytesPerChannel == 4;
    putTaggedBlockHead(out, floats ? "Mt32" : "Mt16");
    putPsd32(out, 0);
  }
  if (e.bytesPerChannel == 4) {
    putTaggedBlockHead(out, "LMsk");
    putPsd32(out, sizeof kLayerMaskBlock);
    putPsdBytes(out, kLayerMaskBlock, sizeof kLayerMaskBlock);
    putTaggedBlockHead(out, "Pat3");
    putPsd32(out, 0);
  }
  flushPsdOutput(out);
}

}  // namespace corvantix
