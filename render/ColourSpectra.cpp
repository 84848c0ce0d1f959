/*
 * Turns the spectral locus into the integer colour tables of spikes and bow. Each call of
 * spectralTable rebuilds the shared spectrum from the locus, then either folds it into the spike
 * fringes or filters and tints it for the bow. assembleBowColour reads what the bow call left
 * behind, so no spike call may come between the two.
 */
#include "render/ColourSpectra.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/Chromaticity.h"
#include "render/Saturate.h"

namespace corvantix {

namespace {

constexpr int kDiffractionOrders = 17;
constexpr int kBoxWidth = 12;

// Writes entries 0 to 80 only; the bow's box filter fills the rest. The small exponents lift weak
// components strongly: 0.01 to the power 0.1 is about 0.63, while 0 stays 0.
void spectralPass(SpectralKind kind, Spectrum& spectrum) {
  for (int k = 0; k < kSpectrumEntries; ++k) {
    const float lambda = static_cast<float>(k) * 5 + 380;
    const double x = kSpectralLocus[k].x;
    const double y = kSpectralLocus[k].y;
    const Rgb rgb = chromaToRgb(x, y, 1 - (x + y));
    float falloff = 1;
    float exponentRed = 0.1f, exponentGreen = 0.1f, exponentBlue = 0.3f;
    if (kind == SpectralKind::bow) {
      // Both ramps meet the plateau without a step: the factor is 1 at 600 and 440 nm and reaches
      // 0 at 780 and 380 nm.
      if (lambda > 600) falloff = (780 - lambda) / 180;
      if (lambda < 440) falloff = (lambda - 380) / 60;
      // Runs from 0.3 at 380 nm down to 0.1 at 500 nm, where it joins the constant exponent.
      if (lambda < 500) exponentRed = static_cast<float>((500 - lambda) / 120 * 0.2 + 0.1);
      exponentGreen = 0.02f;
    }
    const float scale = falloff * 185.78f;
    spectrum.channel[0][k] = saturateTo<int32_t>(scale * std::pow(rgb.red, exponentRed));
    spectrum.channel[1][k] = saturateTo<int32_t>(scale * std::pow(rgb.green, exponentGreen));
    spectrum.channel[2][k] = saturateTo<int32_t>(scale * std::pow(rgb.blue, exponentBlue));
  }
}

void finishBowSpectrum(const SettingsRecord& settings, Spectrum& spectrum) {
  const int32_t tint[kChannels] = {settings.sunRed >> 9, settings.sunGreen >> 9, settings.sunBlue >> 9};
  const int32_t balance[kChannels] = {256, 222, 275};
  for (int c = 0; c < kChannels; ++c) {
    int32_t* values = spectrum.channel[c];
    int32_t filtered[kBowSpectrumEntries];
    for (int i = 0; i < kBowSpectrumEntries; ++i) {
      int32_t sum = 0;
      // Sums the 12 entries before i, which stretches 81 entries to 93. Entry 0 has nothing before
      // it and is 0; entry 92 sees only entry 80. The divisor stays 12, so both ends fade out.
      for (int j = std::max(i - kBoxWidth, 0); j <= std::min(i - 1, kSpectrumEntries - 1); ++j) sum += values[j];
      filtered[i] = sum / kBoxWidth;
    }
    for (int i = 0; i < kBowSpectrumEntries; ++i) {
      int32_t value = (filtered[i] * tint[c]) >> 8;
      // A brightness of 64 leaves the value unchanged.
      value = (value * settings.bowBrightness) >> 6;
      // 256 is unity, so red can skip the step; green drops to about 0.87 and blue rises to about
      // 1.07.
      values[i] = c == 0 ? value : (value * balance[c]) >> 8;
    }
    if (settings.flipBow != 0) std::reverse(values, values + kBowSpectrumEntries);
  }
}

void buildSpikeColour(const SettingsRecord& settings, Spectrum& spectrum, RenderTables& tables) {
  for (int c = 0; c < kChannels; ++c) {
    int32_t* values = spectrum.channel[c];
    // Fades the ends of the spectrum so that fringes start and stop softly: entry 0 becomes 0 and
    // entry 5 keeps its value, likewise entry 80 and entry 70.
    for (int k = 0; k <= 5; ++k) values[k] = values[k] * k / 5;
    for (int k = 0; k <= 10; ++k) values[80 - k] = values[80 - k] * k / 10;
  }
  const int32_t diffraction = settings.spikeDiffraction;
  const int32_t colour[kChannels] = {settings.spikeRed >> 8, settings.spikeGreen >> 8, settings.spikeBlue >> 8};
  for (int p = 0; p < kSpikeColourEntries; ++p) {
    int32_t sums[kChannels] = {0, 0, 0};
    // Each order sees the wavelength divided by its number. For p = 60, order 1 falls at 1200 nm
    // and adds nothing, order 2 adds 600 nm and order 3 adds 400 nm, so the colours overlap.
    for (int order = 1; order <= kDiffractionOrders; ++order) spectrumSample(spectrum, (p * 200) / order, sums);
    for (int c = 0; c < kChannels; ++c) {
      // Diffraction is a percentage: 0 gives a flat 255 in each channel, 100 the summed spectrum
      // alone.
      const int64_t mixed = (static_cast<int64_t>(sums[c]) * diffraction + (100 - diffraction) * 255) / 100;
      const int64_t value = (((mixed * colour[c]) >> 8) * settings.spikeBrightness) / 100;
      tables.spikeColour[c][p] = narrowTo<int16_t>(value);
    }
  }
}

}  // namespace

// Solves for the mix of primaries by Cramer's rule; the matrix columns are their (x, y, z), and
// 0.2268 is its determinant. The red primary itself, (0.64, 0.33, 0.03), gives red 1 and the
// others about 0.
Rgb chromaToRgb(double x, double y, double z) {
  constexpr double determinant = 0.2268;
  const double r =
      (-0.29 * y * 0.79 + 0.6 * x * 0.79 + 0.0174 * z - 0.09 * z - 0.06 * x * 0.11 + 0.15 * y * 0.11) / determinant;
  const double g =
      (0.64 * y * 0.79 - 0.33 * x * 0.79 - 0.0384 * z + 0.0495 * z + 0.06 * x * 0.03 - 0.15 * y * 0.03) / determinant;
  const double b =
      (0.384 * z - 0.0957 * z - 0.64 * y * 0.11 + 0.33 * x * 0.11 + 0.29 * y * 0.03 - 0.6 * x * 0.03) / determinant;
  return {std::max(static_cast<float>(r), 0.0f), std::max(static_cast<float>(g), 0.0f),
          std::max(static_cast<float>(b), 0.0f)};
}

void spectralTable(SpectralKind kind, const SettingsRecord& settings, Spectrum& spectrum, RenderTables& tables) {
  spectralPass(kind, spectrum);
  if (kind == SpectralKind::bow) {
    finishBowSpectrum(settings, spectrum);
  } else {
    buildSpikeColour(settings, spectrum, tables);
  }
}

void spectrumSample(const Spectrum& spectrum, int32_t wavelengthTenths, int32_t sums[kChannels]) {
  const int32_t t = wavelengthTenths - 3800;
  const int32_t i = t / 50;
  if (i < 0 || i > 80) return;
  // Interpolates linearly: 3825 gives i = 0 and f = 25, the average of entries 0 and 1.
  const int32_t f = t - 50 * i;
  const int32_t next = std::min(i + 1, 80);
  for (int c = 0; c < kChannels; ++c) {
    sums[c] += (spectrum.channel[c][i] * (50 - f) + spectrum.channel[c][next] * f) / 50;
  }
}

void assembleBowColour(const SettingsRecord& settings, const Spectrum& spectrum, RenderTables& tables) {
  for (int c = 0; c < kChannels; ++c) {
    // Entries past the 93 of the spectrum stay 0 unless the smear reaches them.
    std::fill(tables.bowColour[c], tables.bowColour[c] + kBowColourEntries, 0);
    for (int i = 0; i < kBowSpectrumEntries; ++i) tables.bowColour[c][i] = static_cast<int16_t>(spectrum.channel[c][i]);
  }
  if (settings.bowSmear == 0) return;
  // A triangle of weights over the w + 1 entries up to i blurs the bow and drags it outward.
  const int32_t width = (settings.bowSmear * 108) / 100;
  const int32_t half = width / 2;
  for (int i = 0; i < kBowColourEntries; ++i) {
    const int32_t start = i - width;
    // The weight peaks midway between start and i. A smear of 50 gives width 54 and half 27, so at
    // i = 54 the weight is 27 at j = 27 and 0 at both ends.
    const int32_t mid = (start + i) / 2;
    int64_t total = 0;
    int64_t sums[kChannels] = {0, 0, 0};
    for (int32_t j = start; j <= i; ++j) {
      const int32_t weight = std::max(0, half - std::abs(mid - j));
      // Counted before the range check, so positions outside the spectrum act as black and the
      // smeared bow fades at its edges.
      total += weight;
      if (j < 0 || j >= kBowSpectrumEntries) continue;
      for (int c = 0; c < kChannels; ++c) sums[c] += static_cast<int64_t>(weight) * spectrum.channel[c][j];
    }
    if (total == 0) total = 1;
    for (int c = 0; c < kChannels; ++c) tables.bowColour[c][i] = narrowTo<int16_t>(sums[c] / total);
  }
}

}  // namespace corvantix
