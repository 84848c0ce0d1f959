/*
 * Writes the flattened picture plane by plane, uncompressed, from level 0 of the buffer. Each
 * sample is read from the buffer afresh and converted by depth, so the picture is walked once per
 * plane and no second image is held. planeCount drives both the measured size and the writing
 * loop, which keeps the two equal.
 */
#include "export/PsdMerged.h"

#include "export/PsdSamples.h"
#include "image/PixelAccess.h"

namespace corvantix {

namespace {

enum MergedPlane { kRedPlane, kGreenPlane, kBluePlane, kAlphaPlane };

int32_t planeCount(const PsdExportSettings& e) { return e.bytesPerChannel == 2 ? 5 : 4; }

template <typename Pixel>
auto planeValue(const Pixel& pixel, int32_t plane) {
  switch (plane) {
    case kRedPlane: return pixel.red;
    case kGreenPlane: return pixel.green;
    case kBluePlane: return pixel.blue;
    default: return pixel.alpha;
  }
}

// Gives the unpacked 8-bit word the field names of the deeper pixel types, so that planeValue
// serves them all.
struct Channels8 {
  int32_t red, green, blue, alpha;
};

Channels8 channels8(uint32_t word) { return {redOf(word), greenOf(word), blueOf(word), alphaOf(word)}; }

void putSample(PsdOutput& out, const PsdExportSettings& e, const ImageBuffer& buffer, int32_t plane, int32_t x,
               int32_t y) {
  switch (e.bytesPerChannel) {
    case 2: {
      // Planes 3 and 4 of a 16-bit file are both filled with full scale, without reading the
      // buffer.
      if (plane >= kAlphaPlane) {
        putPsd16(out, 65535);
        return;
      }
      const Rgba16 pixel = readRaw16(buffer, 0, x, y);
      // A value of 16384 at alpha 16384 over a light square (32640) mixes to 24512 and is stored
      // as 49024.
      putPsd16(out, flattened16(planeValue(pixel, plane), pixel.alpha, gridValue16(x, y)));
      return;
    }
    case 4: putPsd32(out, psdFloatBits(planeValue(readRawFloat(buffer, 0, x, y), plane))); return;
    default: {
      const Channels8 pixel = channels8(readRaw8(buffer, 0, x, y));
      putPsd8(out, flattened8(uint32_t(planeValue(pixel, plane)), uint32_t(pixel.alpha), uint32_t(gridValue8(x, y))));
      return;
    }
  }
}

}  // namespace

uint32_t measureMergedImage(const PsdExportSettings& e) {
  return 2 + uint32_t(planeCount(e)) * uint32_t(e.bytesPerChannel) * uint32_t(e.width) * uint32_t(e.height);
}

void putMergedImage(PsdOutput& out, const PsdExportSettings& e, const ImageBuffer& buffer) {
  putPsd16(out, 0);  // raw
  for (int32_t plane = 0; plane < planeCount(e); ++plane) {
    for (int32_t y = 0; y < e.height; ++y)
      for (int32_t x = 0; x < e.width; ++x) putSample(out, e, buffer, plane, x, y);
    flushPsdOutput(out);
  }
}

}  // namespace corvantix
