/*
 * Moves rows between the host's interleaved samples and normalised float pixels. The entry points
 * deal with missing buffers first; source and output then share one depth, which picks the row
 * loop for the sample type. Reads rely on the caller for row and column limits, while writes are
 * clipped to the far edges of the out rectangle.
 */
#include "render/HostBlockView.h"

#include <cstring>

namespace corvantix {

namespace {

template <typename Sample>
float load(const uint8_t* at) {
  Sample value;
  // Copied bytewise, so the address need not be aligned for Sample.
  std::memcpy(&value, at, sizeof value);
  return static_cast<float>(value);
}

template <typename Sample>
void store(uint8_t* at, float value) {
  // Truncates toward zero; for integer samples the value must already fit the type, since
  // converting one that does not is undefined.
  const Sample sample = static_cast<Sample>(value);
  std::memcpy(at, &sample, sizeof sample);
}

template <typename Sample>
void readRow(const HostBlockView& view, int32_t row, int32_t columns, RgbaFloat* to) {
  const float inverse = 1.0f / depthFullScale(view.depth);
  // Widened before the multiplication, so that a far row's offset does not overflow 32 bits.
  const uint8_t* pixel = view.in + std::ptrdiff_t(row) * view.inRowBytes;
  const size_t step = sizeof(Sample);
  const size_t pixelBytes = size_t(view.inSamples) * step;
  for (int32_t x = 0; x < columns; ++x, pixel += pixelBytes) {
    RgbaFloat& value = to[x];
    if (view.inSamples < 3) {
      value.red = value.green = value.blue = load<Sample>(pixel) * inverse;
    } else {
      value.red = load<Sample>(pixel) * inverse;
      value.green = load<Sample>(pixel + step) * inverse;
      value.blue = load<Sample>(pixel + 2 * step) * inverse;
    }
    // A missing transparency plane reads as opaque, unlike a missing source, whose alpha is 0.
    value.alpha = view.inAlpha >= 0 ? load<Sample>(pixel + size_t(view.inAlpha) * step) * inverse : 1.0f;
  }
}

template <typename Sample>
void writeRow(const HostBlockView& view, int32_t row, int32_t columns, const RgbaFloat* from) {
  const float full = depthFullScale(view.depth);
  uint8_t* pixel = view.out + std::ptrdiff_t(row) * view.outRowBytes;
  const size_t step = sizeof(Sample);
  const size_t pixelBytes = size_t(view.outSamples) * step;
  for (int32_t x = 0; x < columns; ++x, pixel += pixelBytes) {
    const RgbaFloat& value = from[x];
    if (view.outSamples < 3) {
      store<Sample>(pixel, value.green * full);
    } else {
      store<Sample>(pixel, value.red * full);
      store<Sample>(pixel + step, value.green * full);
      store<Sample>(pixel + 2 * step, value.blue * full);
    }
    // Samples that are neither a written colour nor this one keep what the buffer holds.
    if (view.outAlpha >= 0) store<Sample>(pixel + size_t(view.outAlpha) * step, value.alpha * full);
  }
}

}  // namespace

void readSourceRow(const HostBlockView& view, int32_t row, int32_t columns, RgbaFloat* to) {
  if (!view.in) {
    for (int32_t x = 0; x < columns; ++x) to[x] = {0, 0, 0, 0};
    return;
  }
  switch (view.depth) {
    case DepthClass::eightBit: return readRow<uint8_t>(view, row, columns, to);
    case DepthClass::sixteenBit: return readRow<uint16_t>(view, row, columns, to);
    case DepthClass::floatingPoint: return readRow<float>(view, row, columns, to);
  }
}

void readMaskRow(const HostBlockView& view, int32_t row, int32_t columns, float* to) {
  if (!view.mask) {
    for (int32_t x = 0; x < columns; ++x) to[x] = 1.0f;
    return;
  }
  const uint8_t* samples = view.mask + std::ptrdiff_t(row) * view.maskRowBytes;
  // Mask samples are one byte at any image depth, and 255 gives exactly 1.
  for (int32_t x = 0; x < columns; ++x) to[x] = static_cast<float>(samples[x] / 255.0);
}

void writeOutputRow(const HostBlockView& view, int32_t row, int32_t columns, const RgbaFloat* from) {
  // A block may reach past the out rectangle: whole rows below it are dropped, and columns to its
  // right are cut.
  if (!view.out || row >= view.outRows) return;
  if (columns > view.outColumns) columns = view.outColumns;
  switch (view.depth) {
    case DepthClass::eightBit: return writeRow<uint8_t>(view, row, columns, from);
    case DepthClass::sixteenBit: return writeRow<uint16_t>(view, row, columns, from);
    case DepthClass::floatingPoint: return writeRow<float>(view, row, columns, from);
  }
}

}  // namespace corvantix
