#pragma once

#include <cstdint>
#include <type_traits>

#include "settings/SettingsRecord.h"

namespace corvantix {

// Derived data the per-pixel code reads, rebuilt by prepareRender before every render and
// read-only while render tasks run. It lives in host-kept memory, so it is a plain record
// without containers; the one growing table (lensTable) is heap storage owned by the record
// and given back with releaseRenderTables.

constexpr int kNoiseBytes = 2048;
constexpr int kCurveEntries = 256;
constexpr int kSpikeProfileEntries = 301;
constexpr int kSpikeColourEntries = 600;
constexpr int kBowColourEntries = 201;
constexpr int kFlareWedges = 101;
constexpr int kSpikeAxes = 256;
constexpr int kSmoothWeights = 512;
constexpr int kSwirlCentres = 100;
constexpr int kChannels = 3;

// The most fraction bits a large image's spike axes keep (see buildSpikeAxes): enough for a
// spike of the thinnest, shortest kind on the largest render side.
constexpr int32_t kMaxSpikeFractionBits = 20;

// The least entry next to the sun centre a lens table keeps, in its own units: a step of one unit
// is then at most 0.8 % of texture scale, below what shows as a seam (see buildLensTable).
constexpr int32_t kLensCentreUnits = 128;
constexpr int32_t kMaxLensFractionBits = 16;

// Entries are in units of 2^-fractionBits: the dot products that use them shift it away.
struct SpikeAxes {
  int32_t crossU[kSpikeAxes];
  int32_t crossV[kSpikeAxes];
  int32_t alongU[kSpikeAxes];
  int32_t alongV[kSpikeAxes];
  int32_t fractionBits;  // 0 unless a spike's axes would vanish in whole units
};

struct SwirlCentre {
  int32_t x, y;
};

struct RenderTables {
  int32_t noiseBytes[kNoiseBytes];
  // For each lattice cell c the four bytes valueNoise blends, 16 bits apart: c, c + 29 (its right
  // neighbour), c + 37 (below) and c + 66, modulo kNoiseBytes. One load then serves a cell.
  uint64_t noiseQuads[kNoiseBytes];
  int32_t haloRamp[kChannels][kCurveEntries];
  int32_t flareRamp[kChannels][kCurveEntries];
  int32_t sunRamp[kChannels][kCurveEntries];
  int16_t spikeProfile[kSpikeProfileEntries];
  int16_t spikeColour[kChannels][kSpikeColourEntries];
  int16_t bowColour[kChannels][kBowColourEntries];
  int16_t flareWedges[kFlareWedges];
  SpikeAxes spikeAxes;
  int32_t spikePadAngle, flarePadAngle;
  float spikePadLength, flarePadLength;
  int32_t xCenterPixel, yCenterPixel;
  int32_t lensRadius;
  // 32-bit entries: 16 bits overflow for small images or strong preview reductions.
  int32_t* lensTable;  // lensCapacity entries, or null when allocation failed
  int32_t lensCapacity;
  int32_t lensFractionBits;  // entries are in units of 2^-lensFractionBits
  int32_t smearStep;
  int32_t swirlRadius, swirlStrength;
  int32_t extraOctaves;
  int32_t smoothWeights[kSmoothWeights];
  SwirlCentre swirlCentres[kSwirlCentres];  // 32-bit for the same reason as lensTable

  // What the per-render quantities need from the preparation inputs.
  int32_t minSide;  // min(W, H)
  float sizeFactor;
  int32_t streakScale;
  int32_t previewZoom;  // the zoom these tables were scaled for
  int32_t maxv;         // full scale of the integer light
  float unitScale;
  int32_t lightDivisor;  // 129 for 8-bit images, otherwise 1
};

static_assert(std::is_standard_layout_v<RenderTables> && std::is_trivially_copyable_v<RenderTables>);

// Everything prepareRender needs besides the settings record.
struct RenderInput {
  int32_t filterWidth, filterHeight;  // W, H: the whole filter area
  int32_t renderWidth;                // width of the render rectangle
  int32_t previewZoom;
  int32_t depthBits;  // 8, 16 or 32
};

constexpr int16_t kResultOk = 0;
constexpr int16_t kResultLensFailed = -128;

// Rebuilds every table. Returns kResultLensFailed (the host result code for it) when the lens
// storage cannot be allocated; lensTable is then null and renderBlock renders no light.
// tables must be zero-initialised before its first use.
int16_t prepareRender(RenderTables& tables, const SettingsRecord& settings, const RenderInput& input);

// Gives back the lens storage; the record may be prepared again afterwards.
void releaseRenderTables(RenderTables& tables);

}  // namespace corvantix
