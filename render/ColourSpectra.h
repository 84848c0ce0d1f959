#pragma once

#include <cstdint>

#include "render/RenderTables.h"
#include "settings/SettingsRecord.h"

namespace corvantix {

// Spectral colours of the bow and of the spike diffraction fringes.

constexpr int kSpectrumEntries = 81;     // one per 5 nm from 380 nm
constexpr int kBowSpectrumEntries = 93;  // after the bow's box filter

// The spectrum shared by both kinds within one preparation: the spike kind fills it first,
// then the bow kind overwrites it and it holds the bow spectrum until bowColour is assembled.
struct Spectrum {
  int32_t channel[kChannels][kBowSpectrumEntries];
};

struct Rgb {
  float red, green, blue;
};

enum class SpectralKind { spike, bow };

// Linear RGB of a chromaticity (x, y, z) for the primaries (0.64, 0.33), (0.29, 0.60),
// (0.15, 0.06); negative components become 0.
Rgb chromaToRgb(double x, double y, double z);

// Fills the spectrum; the spike kind also writes tables.spikeColour.
void spectralTable(SpectralKind kind, const SettingsRecord& settings, Spectrum& spectrum, RenderTables& tables);

// Adds the spectrum colour at a wavelength in tenths of a nanometre to the three sums.
void spectrumSample(const Spectrum& spectrum, int32_t wavelengthTenths, int32_t sums[kChannels]);

// bowColour from the bow spectrum, smeared by bowSmear.
void assembleBowColour(const SettingsRecord& settings, const Spectrum& spectrum, RenderTables& tables);

}  // namespace corvantix
