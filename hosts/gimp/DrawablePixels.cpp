/*
 * Moves pixels between GEGL buffers and the engine's document. The image's precision picks one
 * Encoding, which settles both the document's depth and the babl format, so reading and writing
 * agree. 8-bit and float samples are copied as they are; 16-bit ones are rescaled, and the
 * drawable's own values go into a separate vector that the caller hands back for writing through
 * drawableRows. writeShadow fills only the shadow buffer, which still has to be merged, while
 * writeLayer writes straight into the layer. GEGL must have been started before pixels are read or
 * written.
 */
#include "hosts/gimp/DrawablePixels.h"

#include <gegl.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <vector>

#include "hosts/engine/SixteenBitSamples.h"
#include "hosts/gimp/GimpCallError.h"

namespace corvantix::hosts {

namespace {

// How the document's samples are read from a drawable of each precision: integers in their own
// tone curve, so what the filter leaves alone comes back unchanged, and everything else as
// linear float.
struct Encoding {
  GimpPrecision precision;
  int16_t depth;
  const char *rgb, *rgba, *grey, *greyAlpha;
};
// Depth and formats in a row must agree: the document's pixels are sized from the depth, and GEGL
// fills them by the format.
constexpr Encoding kEncodings[] = {
    {GIMP_PRECISION_U8_GAMMA, 8, "R'G'B' u8", "R'G'B'A u8", "Y' u8", "Y'A u8"},
    {GIMP_PRECISION_U8_LINEAR, 8, "RGB u8", "RGBA u8", "Y u8", "YA u8"},
    {GIMP_PRECISION_U16_GAMMA, 16, "R'G'B' u16", "R'G'B'A u16", "Y' u16", "Y'A u16"},
    {GIMP_PRECISION_U16_LINEAR, 16, "RGB u16", "RGBA u16", "Y u16", "YA u16"},
};
// Stands for every precision outside the table, such as half float or 32-bit integer; its own
// precision field is not compared.
constexpr Encoding kFloatEncoding = {GIMP_PRECISION_FLOAT_LINEAR, 32, "RGB float", "RGBA float", "Y float", "YA float"};

const Encoding& encodingFor(gint32 image) {
  const GimpPrecision precision = gimp_image_get_precision(image);
  for (const Encoding& encoding : kEncodings)
    if (encoding.precision == precision) return encoding;
  return kFloatEncoding;
}

int16_t imageModeFor(int16_t depth, bool colour) {
  switch (depth) {
    case 8: return colour ? kPiModeRgb : kPiModeGrayScale;
    case 16: return colour ? kPiModeRgb48 : kPiModeGray16;
    default: return colour ? kPiModeRgb96 : kPiModeGray32;
  }
}

size_t sampleCount(const EngineDocument& document) {
  return size_t(document.width) * size_t(document.height) * size_t(documentPlanes(document));
}

// Samples [first, end) of the original into the document's scale.
void toDocumentScale(const std::vector<uint16_t>& original, size_t first, size_t end, EngineDocument& document) {
  // Two bytes per sample, so sample 1000 starts at byte 2000. The pixels are held as bytes, hence
  // the memcpy below rather than a cast pointer.
  uint8_t* to = document.pixels.data() + first * sizeof(uint16_t);
  for (size_t i = first; i < end; ++i, to += sizeof(uint16_t)) {
    const uint16_t sample = hostSampleFromFile16(original[i]);
    std::memcpy(to, &sample, sizeof sample);
  }
}

// GIMP sends one tile at a time: a band of rows is rescaled on a second thread while the next
// one comes.
void readSixteenBit(GeglBuffer* buffer, const Babl* format, EngineDocument& document, std::vector<uint16_t>& original) {
  constexpr int32_t kBandRows = 256;
  // Sized in full before the first band, because growing it later could move the samples while the
  // second thread reads them.
  original.resize(sampleCount(document));
  const size_t rowSamples = size_t(document.width) * size_t(documentPlanes(document));
  std::future<void> rescaling;
  for (int32_t top = 0; top < document.height; top += kBandRows) {
    // The last band takes what is left: 600 rows go as 256, 256 and 88.
    const int32_t rows = std::min(kBandRows, document.height - top);
    const GeglRectangle band = {0, top, document.width, rows};
    const size_t first = size_t(top) * rowSamples, end = first + size_t(rows) * rowSamples;
    gegl_buffer_get(buffer, &band, 1.0, format, original.data() + first, GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
    // Waits for the band before, so at most one is being rescaled at a time. The fetch above can
    // overlap that work because it writes a different band of the original.
    if (rescaling.valid()) rescaling.get();
    rescaling = std::async(std::launch::async, toDocumentScale, std::cref(original), first, end, std::ref(document));
  }
  if (rescaling.valid()) rescaling.get();
}

}  // namespace

// In the drawable's own colour space, so no colour is converted on the way.
const Babl* drawableFormat(gint32 image, gint32 drawable) {
  const Encoding& encoding = encodingFor(image);
  const bool alpha = gimp_drawable_has_alpha(drawable);
  const char* name = gimp_drawable_is_rgb(drawable) ? (alpha ? encoding.rgba : encoding.rgb)
                                                    : (alpha ? encoding.greyAlpha : encoding.grey);
  return babl_format_with_space(name, gimp_drawable_get_format(drawable));
}

bool filterTakes(gint32 drawable, std::string& error) {
  if (!gimp_drawable_is_indexed(drawable)) return true;
  error = "Corvantix works on RGB and grey images; convert this indexed image with Image > Mode first";
  return false;
}

bool readDrawable(gint32 image, gint32 drawable, EngineDocument& document, std::vector<uint16_t>& original,
                  std::string& error) {
  if (!filterTakes(drawable, error)) return false;
  GeglBuffer* buffer = gimp_drawable_get_buffer(drawable);
  if (!buffer) {
    error = gimpCallError("read the drawable");
    return false;
  }
  const int16_t depth = encodingFor(image).depth;
  const bool alpha = gimp_drawable_has_alpha(drawable);
  document = makeDocument(gimp_drawable_width(drawable), gimp_drawable_height(drawable),
                          imageModeFor(depth, gimp_drawable_is_rgb(drawable)), alpha);
  const GeglRectangle whole = {0, 0, document.width, document.height};
  const Babl* format = drawableFormat(image, drawable);
  if (depth == 16) {
    readSixteenBit(buffer, format, document, original);
  } else {
    // No originals are needed when the samples are not rescaled; clearing drops those of an
    // earlier read.
    original.clear();
    gegl_buffer_get(buffer, &whole, 1.0, format, document.pixels.data(), GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
  }
  g_object_unref(buffer);
  return true;
}

void drawableRows(const EngineDocument& document, const std::vector<uint16_t>& original, int32_t top, int32_t bottom,
                  std::vector<uint8_t>& bytes) {
  const size_t rowBytes = size_t(documentRowBytes(document));
  const size_t first = size_t(top) * rowBytes, count = size_t(bottom - top) * rowBytes;
  bytes.resize(count);
  std::memcpy(bytes.data(), document.pixels.data() + first, count);
  // 8-bit and float samples are in the drawable's scale already.
  if (document.depth != 16 || original.size() != sampleCount(document)) return;
  const size_t firstSample = first / sizeof(uint16_t), samples = count / sizeof(uint16_t);
  for (size_t i = 0; i < samples; ++i) {
    uint16_t sample = 0;
    std::memcpy(&sample, bytes.data() + i * sizeof sample, sizeof sample);
    const uint16_t kept = original[firstSample + i];
    // The file samples 1 and 2 both read as 1, and 1 rescales to 2. An untouched original 1
    // therefore goes back as 1 here instead of becoming 2. A changed sample is rescaled: 16384
    // gives 32768.
    sample = sample == hostSampleFromFile16(kept) ? kept : fileSampleFromHost16(sample);
    std::memcpy(bytes.data() + i * sizeof sample, &sample, sizeof sample);
  }
}

bool writeShadow(gint32 image, gint32 drawable, const EngineDocument& document, const std::vector<uint16_t>& original,
                 std::string& error) {
  GeglBuffer* shadow = gimp_drawable_get_shadow_buffer(drawable);
  if (!shadow) {
    error = gimpCallError("write the drawable");
    return false;
  }
  std::vector<uint8_t> bytes;
  drawableRows(document, original, 0, document.height, bytes);
  const GeglRectangle whole = {0, 0, document.width, document.height};
  gegl_buffer_set(shadow, &whole, 0, drawableFormat(image, drawable), bytes.data(), GEGL_AUTO_ROWSTRIDE);
  // Pushes the tiles out to GIMP, which merges the shadow in a call of its own and would not see
  // what is still held here.
  gegl_buffer_flush(shadow);
  g_object_unref(shadow);
  return true;
}

bool readsAsFloat(gint32 image) { return encodingFor(image).depth == 32; }

EngineDocument emptyDocument(gint32 image, int32_t width, int32_t height, bool colour, bool alpha) {
  return makeDocument(width, height, imageModeFor(encodingFor(image).depth, colour), alpha);
}

bool writeLayer(gint32 image, gint32 layer, const EngineDocument& document, std::string& error) {
  GeglBuffer* buffer = gimp_drawable_get_buffer(layer);
  if (!buffer) {
    error = gimpCallError("write the new layer");
    return false;
  }
  const GeglRectangle whole = {0, 0, document.width, document.height};
  const Babl* format = drawableFormat(image, layer);
  if (document.depth == 16) {
    // Rescaled in a copy, as the document is const and stays in the host's scale. No originals are
    // passed for a new layer, so every sample is converted: 32768 becomes 65535.
    std::vector<uint16_t> samples(sampleCount(document));
    std::memcpy(samples.data(), document.pixels.data(), document.pixels.size());
    for (uint16_t& sample : samples) sample = fileSampleFromHost16(sample);
    gegl_buffer_set(buffer, &whole, 0, format, samples.data(), GEGL_AUTO_ROWSTRIDE);
  } else {
    gegl_buffer_set(buffer, &whole, 0, format, document.pixels.data(), GEGL_AUTO_ROWSTRIDE);
  }
  gegl_buffer_flush(buffer);
  g_object_unref(buffer);
  return true;
}

}  // namespace corvantix::hosts
