#include "hosts/gimp/DrawablePixels.h"

#include <gegl.h>

#include <cstring>
#include <vector>

#include "hosts/engine/SixteenBitSamples.h"

namespace corvantix::hosts {

namespace {

struct PixelLayout {
  int16_t imageMode;
  const char* format;
};

int16_t depthFor(GimpPrecision precision) {
  switch (precision) {
    case GIMP_PRECISION_U8_LINEAR:
    case GIMP_PRECISION_U8_GAMMA: return 8;
    case GIMP_PRECISION_U16_LINEAR:
    case GIMP_PRECISION_U16_GAMMA: return 16;
    default: return 32;
  }
}

// By depth and colour, without and with alpha.
PixelLayout layoutFor(int16_t depth, bool colour, bool alpha) {
  struct Row {
    int16_t depth;
    bool colour;
    int16_t imageMode;
    const char *plain, *withAlpha;
  };
  static constexpr Row kRows[] = {
      {8, true, kPiModeRgb, "R'G'B' u8", "R'G'B'A u8"},      {8, false, kPiModeGrayScale, "Y' u8", "Y'A u8"},
      {16, true, kPiModeRgb48, "R'G'B' u16", "R'G'B'A u16"}, {16, false, kPiModeGray16, "Y' u16", "Y'A u16"},
      {32, true, kPiModeRgb96, "RGB float", "RGBA float"},   {32, false, kPiModeGray32, "Y float", "YA float"},
  };
  for (const Row& row : kRows)
    if (row.depth == depth && row.colour == colour) return {row.imageMode, alpha ? row.withAlpha : row.plain};
  return {kPiModeRgb, "R'G'B'A u8"};
}

// In the drawable's own colour space, so no colour is converted on the way.
const Babl* bufferFormat(gint32 image, gint32 drawable) {
  const PixelLayout layout = layoutFor(depthFor(gimp_image_get_precision(image)), gimp_drawable_is_rgb(drawable),
                                       gimp_drawable_has_alpha(drawable));
  return babl_format_with_space(layout.format, gimp_drawable_get_format(drawable));
}

size_t sampleCount(const EngineDocument& document) {
  return size_t(document.width) * size_t(document.height) * size_t(documentPlanes(document));
}

}  // namespace

bool readDrawable(gint32 image, gint32 drawable, EngineDocument& document, std::string& error) {
  if (gimp_drawable_is_indexed(drawable)) {
    error = "Corvantix works on RGB and grey images; convert this indexed image with Image > Mode first";
    return false;
  }
  const int16_t depth = depthFor(gimp_image_get_precision(image));
  const bool colour = gimp_drawable_is_rgb(drawable), alpha = gimp_drawable_has_alpha(drawable);
  document = makeDocument(gimp_drawable_width(drawable), gimp_drawable_height(drawable),
                          layoutFor(depth, colour, alpha).imageMode, alpha);
  GeglBuffer* buffer = gimp_drawable_get_buffer(drawable);
  const GeglRectangle whole = {0, 0, document.width, document.height};
  const Babl* format = bufferFormat(image, drawable);
  if (depth == 16) {
    std::vector<uint16_t> samples(sampleCount(document));
    gegl_buffer_get(buffer, &whole, 1.0, format, samples.data(), GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
    for (uint16_t& sample : samples) sample = hostSampleFromFile16(sample);
    std::memcpy(document.pixels.data(), samples.data(), document.pixels.size());
  } else {
    gegl_buffer_get(buffer, &whole, 1.0, format, document.pixels.data(), GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
  }
  g_object_unref(buffer);
  return true;
}

void writeShadow(gint32 image, gint32 drawable, const EngineDocument& document) {
  GeglBuffer* shadow = gimp_drawable_get_shadow_buffer(drawable);
  const GeglRectangle whole = {0, 0, document.width, document.height};
  const Babl* format = bufferFormat(image, drawable);
  if (document.depth == 16) {
    std::vector<uint16_t> samples(sampleCount(document));
    std::memcpy(samples.data(), document.pixels.data(), document.pixels.size());
    for (uint16_t& sample : samples) sample = fileSampleFromHost16(sample);
    gegl_buffer_set(shadow, &whole, 0, format, samples.data(), GEGL_AUTO_ROWSTRIDE);
  } else {
    gegl_buffer_set(shadow, &whole, 0, format, document.pixels.data(), GEGL_AUTO_ROWSTRIDE);
  }
  gegl_buffer_flush(shadow);
  g_object_unref(shadow);
}

}  // namespace corvantix::hosts
