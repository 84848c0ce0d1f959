#include "settings/SettingsStream.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <variant>

#include "image/SaturatingCast.h"
#include "settings/ParameterTable.h"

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
  SettingsField field;
};

// Fields every version holds, older ones and unknown ones included.
constexpr int32_t kEveryVersion = std::numeric_limits<int32_t>::min();

// The first file position each format version added; the positions before 37 are in all.
struct VersionStart {
  int32_t position, version;
};
constexpr VersionStart kFormatHistory[] = {{37, 2},  {43, 3},  {45, 4},  {48, 5}, {50, 8},
                                           {56, 12}, {57, 14}, {58, 16}, {59, 20}};

constexpr int32_t sinceVersion(int32_t position) {
  int32_t version = kEveryVersion;
  for (const VersionStart& start : kFormatHistory)
    if (position >= start.position) version = start.version;
  return version;
}

// Values in the stream that are no parameters: a constant 1 each.
constexpr int32_t kMarkerPositions[] = {44, 58};

// Files hold direction components in hundredths and the sun centre in 65536ths.
constexpr Encoding encodingOf(ParameterType type) {
  switch (type) {
    case ParameterType::colour: return Encoding::channel;
    case ParameterType::direction: return Encoding::direction;
    case ParameterType::centre: return Encoding::centre;
    default: return Encoding::integer;
  }
}

constexpr int32_t kFirstValuePosition = 2;  // after the version
constexpr int32_t kLastValuePosition = 60;
constexpr std::size_t kStreamLength = kLastValuePosition - kFirstValuePosition + 1;

constexpr bool eachPositionOnce() {
  std::array<int, kStreamLength> uses{};
  for (const SettingsParameter& parameter : kSettingsParameters) {
    if (parameter.filePosition < kFirstValuePosition || parameter.filePosition > kLastValuePosition) return false;
    ++uses[std::size_t(parameter.filePosition - kFirstValuePosition)];
  }
  for (int32_t position : kMarkerPositions) ++uses[std::size_t(position - kFirstValuePosition)];
  for (int count : uses)
    if (count != 1) return false;
  return true;
}
static_assert(eachPositionOnce(), "every file position holds exactly one value");

// The stream after the version, in file order.
constexpr auto kStreamFields = [] {
  std::array<StreamField, kStreamLength> fields{};
  for (const SettingsParameter& parameter : kSettingsParameters)
    fields[std::size_t(parameter.filePosition - kFirstValuePosition)] = {
        encodingOf(parameter.type), sinceVersion(parameter.filePosition), parameter.field};
  for (int32_t position : kMarkerPositions)
    fields[std::size_t(position - kFirstValuePosition)] = {Encoding::marker, sinceVersion(position), {}};
  return fields;
}();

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

// The stream field's member of the record, const where the record is. The parameter table
// checks that each type is stored in a field of its kind.
template <typename T, typename Record>
auto& fieldOf(Record& s, const StreamField& f) {
  return s.**std::get_if<T R::*>(&f.field);
}

int32_t encodedValue(const SettingsRecord& s, const StreamField& f) {
  switch (f.encoding) {
    case Encoding::channel: return fieldOf<uint16_t>(s, f);
    case Encoding::integer: return fieldOf<int32_t>(s, f);
    case Encoding::marker: return 1;
    case Encoding::direction: return scaledToInteger(fieldOf<float>(s, f), 100.0f);
    case Encoding::centre: return scaledToInteger(fieldOf<float>(s, f), 65536.0f);
  }
  return 0;
}

void storeValue(SettingsRecord& s, const StreamField& f, int32_t value, int32_t version) {
  switch (f.encoding) {
    case Encoding::channel: fieldOf<uint16_t>(s, f) = uint16_t(uint32_t(value)); break;
    case Encoding::integer:
      for (const auto& c : kValueConversions)
        if (f.field == SettingsField(c.field) && version >= c.fromVersion && version <= c.toVersion)
          value = convert(value, c.conversion);
      fieldOf<int32_t>(s, f) = value;
      break;
    case Encoding::marker: break;
    case Encoding::direction: fieldOf<float>(s, f) = float(double(value) * 0.01); break;
    case Encoding::centre: fieldOf<float>(s, f) = float(double(value) / 65536.0); break;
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

int32_t centreInStream(float coordinate) { return scaledToInteger(coordinate, 65536.0f); }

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
