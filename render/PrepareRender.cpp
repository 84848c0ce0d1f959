#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "render/ColourSpectra.h"
#include "render/RenderHelpers.h"
#include "render/RenderLimits.h"
#include "render/RenderTables.h"
#include "render/Saturate.h"
#include "render/ShuffleTable.h"

namespace corvantix {

namespace {

struct DepthConstants {
  int32_t depthBits;
  int32_t maxv;
  float unitScale;
  int32_t lightDivisor;
};

// A full curve (32768) reaches 1.0 in a float image as it does in the integer depths.
constexpr DepthConstants kDepthConstants[] = {
    {8, 255, 255.0f, 129},
    {16, 32768, 32768.0f, 1},
    {32, 65535, 32768.0f, 1},
};

const DepthConstants& depthConstantsFor(int32_t depthBits) {
  for (const DepthConstants& constants : kDepthConstants) {
    if (constants.depthBits == depthBits) return constants;
  }
  // An unlisted depth gets the 8-bit constants.
  return kDepthConstants[0];
}

// Makes room for renderWidth + 4 entries, since lensRadius can reach renderWidth + 3 and
// buildLensTable fills that index too. Old contents are not carried over. On failure the table is
// null and the capacity 0, so a later call tries again.
bool reserveLens(RenderTables& tables, int32_t renderWidth) {
  const int32_t needed = std::max(renderWidth, 0) + 4;
  if (tables.lensTable != nullptr && tables.lensCapacity >= needed) return true;
  releaseRenderTables(tables);
  if (renderWidth > kMaxRenderWidth) return false;
  tables.lensTable = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(needed)));
  if (tables.lensTable == nullptr) return false;
  tables.lensCapacity = needed;
  return true;
}

void buildNoiseBytes(RenderTables& tables, int32_t seed) {
  int32_t* bytes = tables.noiseBytes;
  for (int k = 0; k < kNoiseBytes; ++k) bytes[k] = kShuffleTable[k] % 256;
  // Each step's swap is overwritten at once in slot j; only the value moved into the partner
  // slot survives, unless that slot is rewritten by its own later step.
  for (int j = 0; j < kNoiseBytes; ++j) {
    // The mask keeps the index inside the table for a negative seed too, and seeds that differ by
    // 2048 make the same swaps.
    std::swap(bytes[j], bytes[kShuffleTable[wrapAdd(seed, j) & 2047]]);
    bytes[j] = kShuffleTable[j] % 256;
  }
}

void buildNoiseQuads(RenderTables& tables) {
  const auto byte = [&](int32_t cell) { return static_cast<uint64_t>(tables.noiseBytes[cell & (kNoiseBytes - 1)]); };
  // Packs the four corners of a lattice cell: itself, its right neighbour (+29), the one below
  // (+37) and the diagonal (+66 = 29 + 37). These offsets must match the strides valueNoise and
  // mainOctaves use to number cells. The mask in byte wraps corners past the end to the start.
  for (int32_t c = 0; c < kNoiseBytes; ++c) {
    tables.noiseQuads[c] = byte(c) | byte(c + 29) << 16 | byte(c + 37) << 32 | byte(c + 66) << 48;
  }
}

void buildHaloRamp(RenderTables& tables, const SettingsRecord& settings) {
  // Brightness 50 gives exponent 1, 0 gives 9 and 100 gives 1/9, so a higher setting lifts the
  // faint part of the ramp.
  const float bend = static_cast<float>((50 - settings.haloBrightness) * 8.0 / 50.0);
  const float exponent = bend >= 0 ? bend + 1 : 1 / (1 - bend);
  const int32_t hr = settings.haloRed >> 8, hg = settings.haloGreen >> 8, hb = settings.haloBlue >> 8;
  for (int32_t i = 0; i < kCurveEntries; ++i) {
    const float p = std::pow(static_cast<float>(i) * (1.0f / 256), exponent);
    // Before the power, red follows i, green its square and blue its cube. At i = 128 the factors
    // are 128, 64 and 32; at 256 they are equal, so the halo reddens as it fades.
    tables.haloRamp[0][i] = saturateTo<int32_t>(static_cast<float>((hr * i) >> 1) * p);
    tables.haloRamp[1][i] = saturateTo<int32_t>(static_cast<float>((hg * ((i * i) / 256)) >> 1) * p);
    tables.haloRamp[2][i] = saturateTo<int32_t>(static_cast<float>((((i * i * i) / 65536) * hb) >> 1) * p);
  }
}

void buildSpikeProfile(RenderTables& tables, const SettingsRecord& settings) {
  // Gamma 25 gives exponent 1, 50 gives 2 and 0 gives 1/2. Index 300 maps to 300 whatever the
  // exponent.
  const double bend = (settings.spikeGamma - 25) * 2.0 / 50.0;
  const double exponent = bend >= 0 ? bend + 1 : 1 / (1 - bend);
  for (int i = 0; i < kSpikeProfileEntries; ++i) {
    const float value = std::pow(static_cast<float>(i / 300.0), static_cast<float>(exponent)) * 300.0f;
    tables.spikeProfile[i] = narrowTo<int16_t>(saturateTo<int32_t>(value));
  }
}

void buildFlareRamp(RenderTables& tables, const SettingsRecord& settings) {
  // The three curves meet at i = 256, each with four times its colour value. Halfway, at 128, red
  // has 2 times, green 1.5 times and blue 1 time.
  const int32_t fr = settings.flareRed >> 8, fg = settings.flareGreen >> 8, fb = settings.flareBlue >> 8;
  for (int32_t i = 0; i < kCurveEntries; ++i) {
    tables.flareRamp[0][i] = (fr * i) >> 6;
    tables.flareRamp[1][i] = ((i + (i * i) / 256) * fg) >> 7;
    tables.flareRamp[2][i] = (fb * ((i * i) / 256)) >> 6;
  }
}

// A cold sun (k < 50) bends red toward a cube, a hot one blue; both bend green toward a square.
void buildSunRamp(RenderTables& tables, const SettingsRecord& settings) {
  // In each bent curve the two weights sum to 50, so i = 256 yields the plain colour value for any
  // k from 0 to 100. With k = 0, red at i = 128 has c3 = 32 and falls to r / 8, against r / 2 for
  // k = 50.
  const int32_t k = settings.sunColdHot;
  const int32_t r = settings.sunRed >> 7, g = settings.sunGreen >> 7, b = settings.sunBlue >> 7;
  const int32_t d = std::abs(50 - k);
  for (int32_t i = 0; i < kCurveEntries; ++i) {
    const int32_t c3 = (i * i * i) >> 16;
    const int32_t c2 = (i * i) >> 8;
    tables.sunRamp[0][i] = k >= 50 ? (r * i) >> 8 : ((c3 * (50 - k) + k * i) / 50) * r / 256;
    tables.sunRamp[1][i] = ((c2 * d + (50 - d) * i) / 50) * g / 256;
    tables.sunRamp[2][i] = k <= 50 ? (b * i) >> 8 : ((c3 * (k - 50) + (100 - k) * i) / 50) * b / 256;
  }
}

float padLength(float x, float y) { return std::sqrt(x * x + y * y); }

// 0 ... 1; an undefined pad length (NaN) counts as no spread.
float clampSpread(float spread) {
  if (!(spread > 0)) return 0;
  return spread > 1 ? 1 : spread;
}

// Places the wedges around the pad's heading, the odd ones half a turn away. The random jitter
// shrinks as the pad length grows and is gone from about 0.91, where 1 - 1.1 * length reaches 0.
void buildFlareWedges(RenderTables& tables, const SettingsRecord& settings) {
  const int32_t width = std::max(2, (settings.flareWidth * 4096) / 100);
  const float spread = clampSpread(static_cast<float>(1 - tables.spikePadLength * 1.1));
  for (int k = 0; k < kFlareWedges; ++k) {
    // Half the width is taken off so that the wedge is centred on the heading. An angle of 90 with
    // width 2048 starts at 4096 - 1024 = 3072, and its odd partner at 11264.
    float base = static_cast<float>((tables.spikePadAngle * 16384) / 360 - width / 2);
    if (base < 0) base += 16384;
    if (k % 2 == 1) {
      base += 8192;
      if (base > 16384) base -= 16384;
    }
    const int32_t r = tables.noiseBytes[2 * k];
    // The byte is repeated in both halves of a 16-bit number and the low 13 bits are kept, giving
    // -4096 ... 4095. For r = 200 that is 0x08C8 = 2248, so the jitter is -1848.
    const int32_t jitter = ((r * 256 | r) & 0x1FFF) - 4096;
    tables.flareWedges[k] = narrowTo<int16_t>(saturateTo<int32_t>(static_cast<float>(jitter) * spread + base));
  }
}

// What a spike's axes are made of before the image size and the zoom scale them.
struct SpikeShape {
  int64_t sa, ca;  // the direction, 255 for a whole unit
  int64_t widthFactor, length;
};

SpikeShape spikeShape(const RenderTables& tables, int k, float heading, float spread) {
  // Each spike reads bytes n, n + 2 and n + 4 for direction, width and length. With a step of 5,
  // spike 0 uses 200, 202 and 204, and spike 1 uses 205, 207 and 209.
  const int32_t n = 200 + 5 * k;
  const int32_t r = tables.noiseBytes[n & 2047];
  const float jitter = static_cast<float>(((r * 256 | r) & 0x3FF) - 512);
  // The jitter spans -512 ... 511, so at full spread a spike turns at most about a quarter turn to
  // either side.
  float a = heading + static_cast<float>(jitter * spread * 3.1415926 / 1024.01);
  for (int pass = 0; pass < 2; ++pass) {
    if (a < 0) a = static_cast<float>(a + 6.283185307);
    if (a > 6.283185307) a = static_cast<float>(a - 6.283185307);
  }
  // q is 0 ... 63, so the width factor runs from 93 down to 30, with small values of q changing it
  // little. The length below is 30 ... 157.
  const int64_t q = tables.noiseBytes[(n + 2) & 2047] & 63;
  return {saturateTo<int32_t>(std::sin(a - 1.5707963267948966) * 255.0),
          saturateTo<int32_t>(std::cos(a - 1.5707963267948966) * 255.0), 93 - (q * q) / 63,
          (tables.noiseBytes[(n + 4) & 2047] & 127) + 30};
}

struct SpikeDivisors {
  float width, length;
};

// One axis entry: the product over its divisor in units of 2^-fractionBits, truncated.
int32_t axisEntry(int64_t product, float divisor, int32_t fractionBits) {
  return saturateTo<int32_t>(static_cast<float>(product) / divisor * static_cast<float>(int64_t{1} << fractionBits));
}

void setSpikeAxes(SpikeAxes& axes, int k, const SpikeShape& shape, int32_t zoom, SpikeDivisors divisors,
                  int32_t fractionBits) {
  // The products are 64-bit and stay whole until axisEntry divides them, so the divisions by 100
  // and 128 truncate before the size divisor applies.
  const int64_t across = zoom * shape.widthFactor * 4, along = zoom * shape.length * 30;
  axes.crossV[k] = axisEntry((shape.sa * across) / 100, divisors.width, fractionBits);
  axes.crossU[k] = axisEntry((shape.ca * across) / 100, divisors.width, fractionBits);
  axes.alongU[k] = axisEntry((shape.sa * along) / 128, divisors.length, fractionBits);
  axes.alongV[k] = axisEntry((shape.ca * along) / 128, divisors.length, fractionBits);
}

// Whether some drawn spike's axes truncate to 0 in both entries of a pair at this fraction: the
// spike would then light the whole picture across it or along it.
bool someSpikeVanishes(const SpikeShape* shapes, int32_t spikes, SpikeDivisors divisors, int32_t fractionBits) {
  SpikeAxes axes;
  for (int k = 0; k < spikes; ++k) {
    // Tested at zoom 1 whatever the real zoom, so a preview and its final render settle on the
    // same number of fraction bits.
    setSpikeAxes(axes, k, shapes[k], 1, divisors, fractionBits);
    if ((axes.crossU[k] == 0 && axes.crossV[k] == 0) || (axes.alongU[k] == 0 && axes.alongV[k] == 0)) return true;
  }
  return false;
}

// In whole units the axes of a large image vanish. Such a picture keeps the fewest fraction bits
// with which none does: its spikes are then those of the image 2^bits times smaller, enlarged.
// A preview of it takes the final render's axes times the zoom, so it shows the final reduced.
// Every other picture keeps the whole units it always had.
void buildSpikeAxes(RenderTables& tables, const SettingsRecord& settings, float sizeFactor, int32_t zoom) {
  // A pad length up to 0.25 leaves the full spread. At 0.625 reach is 0.5 and the spread 0.45; at
  // 1 the spread is 0.
  const double reach = std::max(0.0, (tables.flarePadLength - 0.25) / 0.75);
  const float spread = clampSpread(static_cast<float>(1 - reach * 1.1));
  // Degrees become 2048ths of a turn and then radians: 90 gives 512 and about 1.571.
  const float heading = static_cast<float>(((tables.flarePadAngle * 512) / 90) * 0.003067931700874575);
  // Adding 1 keeps a width or radius setting of 0 from making a divisor zero.
  const SpikeDivisors divisors{sizeFactor * static_cast<float>(settings.spikeWidth + 1),
                               sizeFactor * static_cast<float>(settings.spikeRadius + 1)};
  SpikeShape shapes[kSpikeAxes];
  for (int k = 0; k < kSpikeAxes; ++k) shapes[k] = spikeShape(tables, k, heading, spread);
  // Spikes that are not drawn have no say in the fraction bits, though their axes are still filled
  // in below.
  const int32_t drawn = std::clamp(settings.spikeCount, 0, kSpikeAxes);
  int32_t bits = 0;
  while (bits < kMaxSpikeFractionBits && someSpikeVanishes(shapes, drawn, divisors, bits)) ++bits;
  SpikeAxes& axes = tables.spikeAxes;
  axes.fractionBits = bits;
  for (int k = 0; k < kSpikeAxes; ++k) {
    if (bits == 0) {
      // Here the zoom enters before truncation, whereas the branch below multiplies the truncated
      // entry. An axis of 0.4 at zoom 4 becomes 1 here, but would be 0 if truncated first, so the
      // two paths cannot be merged.
      setSpikeAxes(axes, k, shapes[k], zoom, divisors, 0);
      continue;
    }
    setSpikeAxes(axes, k, shapes[k], 1, divisors, bits);
    for (int32_t* entry : {&axes.crossU[k], &axes.crossV[k], &axes.alongU[k], &axes.alongV[k]})
      *entry = narrowTo<int32_t>(int64_t{*entry} * zoom);
  }
}

void buildBodyParameters(RenderTables& tables, const SettingsRecord& settings, float noiseStep, int32_t sunPixels) {
  // The scale is 1 for a sun of 200 pixels. A larger sun gets a wider swirl radius and a
  // proportionally lower strength.
  const float radiusScale = static_cast<float>(sunPixels / 200.0);
  tables.swirlRadius = saturateTo<int32_t>(static_cast<float>(settings.sunSwirlSize * 32) * radiusScale);
  tables.swirlStrength = saturateTo<int32_t>(static_cast<float>(settings.sunSmear * 4) / radiusScale);
  tables.smearStep = std::max(1, saturateTo<int32_t>(noiseStep * 4 * 4));
  // A finer noise step leaves room for more detail: 0.25 adds two octaves, 0.5 adds one and 1 adds
  // none.
  tables.extraOctaves = noiseStep <= 0.2857142857142857 ? 2 : (noiseStep <= 0.5555555555555556 ? 1 : 0);
  for (int i = 0; i < kSmoothWeights; ++i) {
    const float w = static_cast<float>(i) / 512;
    // Smoothstep scaled to 512: i = 256 gives 256. valueNoise uses 511 - w as the opposite weight,
    // so w must not exceed 511.
    tables.smoothWeights[i] = saturateTo<int32_t>((3 - 2 * w) * (w * 512 * w));
  }
}

// In whole units the lens entries of a large image shrink to a few dozen values, and each step
// between them is a seam in the texture. Such a picture keeps the fewest fraction bits with which
// the entry next to the centre reaches kLensCentreUnits; the final render decides, so its
// previews keep the same texture. Every other picture keeps the whole units it always had.
int32_t lensFractionBits(float finalNoiseStep) {
  const float centre = 4 * finalNoiseStep * 512 / 1.57079632679489f;
  int32_t bits = 0;
  while (bits < kMaxLensFractionBits && centre * static_cast<float>(int32_t{1} << bits) < kLensCentreUnits) ++bits;
  return bits;
}

// Compresses the body texture toward the limb like the surface of a sphere.
void buildLensTable(RenderTables& tables, float noiseStep) {
  const float unit = static_cast<float>(int32_t{1} << tables.lensFractionBits);
  for (int32_t r = 0; r <= tables.lensRadius; ++r) {
    const double x = static_cast<double>(r) / tables.lensRadius;
    const double arc = std::asin(x) * 512 / 1.57079632679489;
    float xf = static_cast<float>(x);
    if (xf == 0) xf = 1;
    tables.lensTable[r] = saturateTo<int32_t>(4 * noiseStep * static_cast<float>(arc) / xf * unit);
  }
}

void buildSwirlCentres(RenderTables& tables, int32_t sunPixels, int32_t zoom) {
  const int64_t sunQuarters = (static_cast<int64_t>(sunPixels) * 4) / zoom;
  const int64_t amplitude = (tables.lensTable[tables.lensRadius] * sunQuarters) >> (8 + tables.lensFractionBits);
  for (int k = 0; k < kSwirlCentres; ++k) {
    tables.swirlCentres[k].x = narrowTo<int32_t>(((tables.noiseBytes[400 + 2 * k] - 128) * amplitude) / 128);
    tables.swirlCentres[k].y = narrowTo<int32_t>(((tables.noiseBytes[401 + 2 * k] - 128) * amplitude) / 128);
  }
}

}  // namespace

// Can be called repeatedly, as freeing null does nothing. The pointer must be null or come from
// reserveLens before the first call.
void releaseRenderTables(RenderTables& tables) {
  std::free(tables.lensTable);
  tables.lensTable = nullptr;
  tables.lensCapacity = 0;
}

int16_t prepareRender(RenderTables& tables, const SettingsRecord& rawSettings, const RenderInput& input) {
  const SettingsRecord settings = limitRenderSettings(rawSettings);
  const int32_t zoom = std::max(input.previewZoom, 1);
  const int32_t renderWidth = std::max(input.renderWidth, 0);
  const DepthConstants& depth = depthConstantsFor(input.depthBits);
  tables.minSide = std::min(input.filterWidth, input.filterHeight);
  tables.sizeFactor = sizeFactorFor(input.filterWidth, input.filterHeight);
  tables.streakScale = streakScale(settings.flareDetail, tables.sizeFactor);
  tables.previewZoom = zoom;
  tables.maxv = depth.maxv;
  tables.unitScale = depth.unitScale;
  tables.lightDivisor = depth.lightDivisor;

  const bool haveLens = reserveLens(tables, renderWidth);

  Spectrum spectrum;
  spectralTable(SpectralKind::spike, settings, spectrum, tables);
  spectralTable(SpectralKind::bow, settings, spectrum, tables);
  buildNoiseBytes(tables, settings.randomSeed);
  buildNoiseQuads(tables);
  buildHaloRamp(tables, settings);
  buildSpikeProfile(tables, settings);
  buildFlareRamp(tables, settings);
  buildSunRamp(tables, settings);
  assembleBowColour(settings, spectrum, tables);

  tables.spikePadAngle = padAngle(settings.spikeX, settings.spikeY);
  tables.spikePadLength = padLength(settings.spikeX, settings.spikeY);
  buildFlareWedges(tables, settings);
  tables.flarePadAngle = padAngle(settings.flareX, settings.flareY);
  tables.flarePadLength = padLength(settings.flareX, settings.flareY);
  buildSpikeAxes(tables, settings, tables.sizeFactor, zoom);

  tables.xCenterPixel = saturateTo<int32_t>(static_cast<float>(input.filterWidth) * settings.xCenter);
  tables.yCenterPixel = saturateTo<int32_t>(static_cast<float>(input.filterHeight) * settings.yCenter);

  const int32_t sunPixels = radiusPixels(settings.sunRadius, tables.minSide);
  const int32_t lensReach = sunPixels / zoom;
  tables.lensRadius = std::min(renderWidth + 3, lensReach == 0 ? 1 : lensReach);
  const float noiseStep = bodyNoiseStep(settings.sunDetail, zoom, tables.sizeFactor);
  buildBodyParameters(tables, settings, noiseStep, sunPixels);
  tables.lensFractionBits = lensFractionBits(bodyNoiseStep(settings.sunDetail, 1, tables.sizeFactor));
  if (!haveLens) return kResultLensFailed;
  buildLensTable(tables, noiseStep);
  buildSwirlCentres(tables, sunPixels, zoom);
  return kResultOk;
}

}  // namespace corvantix
