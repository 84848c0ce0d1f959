/*
 * Answers each question about a channel depth from one switch, so that sample size, full scale and
 * pixel type stay matched.
 */
#include "image/SampleDepth.h"

namespace corvantix {

namespace {

struct DepthTraits {
  std::size_t sampleBytes;
  float fullScale;
  PixelType pixelType;
};

DepthTraits traitsOf(DepthClass depth) {
  switch (depth) {
    case DepthClass::eightBit: return {1, 255.0f, kPixelRGBA8};
    case DepthClass::sixteenBit: return {2, 32768.0f, kPixelRGBA16};
    case DepthClass::floatingPoint: return {4, 1.0f, kPixelRGBAFloat};
  }
  // Reached only by a value outside the enumerators handled above, which is treated as eight-bit.
  return {1, 255.0f, kPixelRGBA8};
}

}  // namespace

float depthFullScale(DepthClass depth) { return traitsOf(depth).fullScale; }

std::size_t depthSampleBytes(DepthClass depth) { return traitsOf(depth).sampleBytes; }

PixelType pixelTypeFor(DepthClass depth) { return traitsOf(depth).pixelType; }

}  // namespace corvantix
