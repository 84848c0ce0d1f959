#include "settings/SettingsStream.h"

#include "image/SaturatingCast.h"

#include <cmath>
#include <limits>

namespace corvantix {

namespace {

using R = SettingsRecord;

enum class Encoding : uint8_t {
  channel,    // 16-bit colour channel, written as a non-negative integer
  integer,    // as is
  marker,     // a constant 1, ignored on reading
  direction,  // float times 100
  centre,     // float times 65536
};

struct StreamField {
  Encoding encoding;
  int32_t sinceVersion;
  uint16_t R::*channel;
  int32_t R::*integer;
  float R::*real;
};

// Fields every version holds, older ones and unknown ones included.
constexpr int32_t kEveryVersion = std::numeric_limits<int32_t>::min();

constexpr StreamField channelField(uint16_t R::*field, int32_t since = kEveryVersion) {
  return {Encoding::channel, since, field, nullptr, nullptr};
}
constexpr StreamField integerField(int32_t R::*field, int32_t since = kEveryVersion) {
  return {Encoding::integer, since, nullptr, field, nullptr};
}
constexpr StreamField markerField(int32_t since) { return {Encoding::marker, since, nullptr, nullptr, nullptr}; }
constexpr StreamField directionField(float R::*field) { return {Encoding::direction, 8, nullptr, nullptr, field}; }
constexpr StreamField centreField(float R::*field) { return {Encoding::centre, 20, nullptr, nullptr, field}; }

// The stream after the version, in file order.
constexpr StreamField kStreamFields[] = {
    channelField(&R::sunRed),
    channelField(&R::sunGreen),
    channelField(&R::sunBlue),
    channelField(&R::flareRed),
    channelField(&R::flareGreen),
    channelField(&R::flareBlue),
    channelField(&R::haloRed),
    channelField(&R::haloGreen),
    channelField(&R::haloBlue),
    integerField(&R::spikeBrightness),
    integerField(&R::spikeWidth),
    integerField(&R::spikeRadius),
    integerField(&R::spikeCount),
    integerField(&R::sunRadius),
    integerField(&R::sunColdHot),
    integerField(&R::sunSmear),
    integerField(&R::sunSwirlSize),
    integerField(&R::sunSwirlCount),
    integerField(&R::sunDetail),
    integerField(&R::spikeGamma),
    integerField(&R::vortices),
    integerField(&R::monopoles),
    integerField(&R::haloRadius),
    integerField(&R::haloBrightness),
    integerField(&R::bowRadius),
    integerField(&R::bowWidth),
    integerField(&R::bowBrightness),
    integerField(&R::flareWidth),
    integerField(&R::flareCount),
    channelField(&R::spareRed),
    channelField(&R::spareGreen),
    channelField(&R::spareBlue),
    channelField(&R::spikeRed),
    channelField(&R::spikeGreen),
    channelField(&R::spikeBlue),
    channelField(&R::spare2Red, 2),
    channelField(&R::spare2Green, 2),
    channelField(&R::spare2Blue, 2),
    integerField(&R::bowSmear, 2),
    integerField(&R::flareRadius, 2),
    integerField(&R::sunType, 2),
    integerField(&R::glue, 3),
    markerField(3),
    integerField(&R::masterBrightness, 4),
    integerField(&R::flareDetail, 4),
    integerField(&R::flipBow, 4),
    integerField(&R::spikeDiffraction, 5),
    integerField(&R::spikeDetail, 5),
    directionField(&R::flareX),
    directionField(&R::flareY),
    directionField(&R::flareZ),
    directionField(&R::spikeX),
    directionField(&R::spikeY),
    directionField(&R::spikeZ),
    integerField(&R::randomSeed, 12),
    integerField(&R::flareBrightness, 14),
    markerField(16),
    centreField(&R::xCenter),
    centreField(&R::yCenter),
};

enum class Conversion : uint8_t { complementTo100, plusOne };

// Values that older versions stored differently, converted as they are read.
struct ValueConversion {
  int32_t R::*field;
  int32_t fromVersion, toVersion;
  Conversion conversion;
};

constexpr ValueConversion kValueConversions[] = {
    {&R::haloBrightness, kEveryVersion, 14, Conversion::complementTo100},
    {&R::sunType, 2, 10, Conversion::plusOne},
    {&R::spikeDetail, 5, 12, Conversion::complementTo100},
};

// Values that versions before a given one lacked, set to what those versions drew with.
struct MissingValue {
  int32_t R::*field;
  int32_t beforeVersion;
  int32_t value;
};

constexpr MissingValue kMissingValues[] = {
    {&R::spikeDiffraction, 7, 100},
    {&R::spikeGamma, 7, 50},
    {&R::bowSmear, 9, 0},
};
constexpr int32_t kFirstVersionWithSpikeColour = 7;

// Files hold whatever the values were; the wrap is that of 32-bit two's complement.
int32_t wrapping(int64_t value) { return int32_t(uint32_t(uint64_t(value))); }

int32_t convert(int32_t value, Conversion conversion) {
  return conversion == Conversion::complementTo100 ? wrapping(100 - int64_t(value)) : wrapping(int64_t(value) + 1);
}

// The float product, truncated toward zero as files have always held it; out-of-range values
// saturate and NaN gives 0.
int32_t scaledToInteger(float value, float scale) { return saturatingTruncate(double(value * scale)); }

int32_t encodedValue(const SettingsRecord& s, const StreamField& f) {
  switch (f.encoding) {
    case Encoding::channel: return s.*f.channel;
    case Encoding::integer: return s.*f.integer;
    case Encoding::marker: return 1;
    case Encoding::direction: return scaledToInteger(s.*f.real, 100.0f);
    case Encoding::centre: return scaledToInteger(s.*f.real, 65536.0f);
  }
  return 0;
}

void storeValue(SettingsRecord& s, const StreamField& f, int32_t value, int32_t version) {
  switch (f.encoding) {
    case Encoding::channel: s.*f.channel = uint16_t(uint32_t(value)); break;
    case Encoding::integer:
      for (const auto& c : kValueConversions)
        if (c.field == f.integer && version >= c.fromVersion && version <= c.toVersion)
          value = convert(value, c.conversion);
      s.*f.integer = value;
      break;
    case Encoding::marker: break;
    case Encoding::direction: s.*f.real = float(double(value) * 0.01); break;
    case Encoding::centre: s.*f.real = float(double(value) / 65536.0); break;
  }
}

void setMissingValues(SettingsRecord& s, int32_t version) {
  for (const auto& m : kMissingValues)
    if (version < m.beforeVersion) s.*m.field = m.value;
  if (version < kFirstVersionWithSpikeColour) {
    s.spikeRed = s.sunRed;
    s.spikeGreen = s.sunGreen;
    s.spikeBlue = s.sunBlue;
  }
}

}  // namespace

void writeSettingsValues(const SettingsRecord& settings, BigEndianWriter& out) {
  putInt32(out, kSettingsFormatVersion);
  for (const auto& field : kStreamFields) putInt32(out, encodedValue(settings, field));
}

bool readSettingsValues(BigEndianReader& in, SettingsRecord& settings, int32_t& version) {
  if (!readInt32(in, version)) return false;
  for (const auto& field : kStreamFields) {
    if (version < field.sinceVersion) continue;
    int32_t value;
    if (!readInt32(in, value)) break;
    storeValue(settings, field, value, version);
  }
  setMissingValues(settings, version);
  return true;
}

}  // namespace corvantix
