// The values part of a settings file: a versioned stream of big-endian 32-bit integers.
#pragma once

#include "settings/BigEndian.h"
#include "settings/SettingsRecord.h"

namespace corvantix {

constexpr int32_t kSettingsFormatVersion = 40;
// Files of this version and later carry a thumbnail section after the values.
constexpr int32_t kFirstVersionWithThumbnail = 40;

// The stream's value of a sun centre coordinate: 65536ths, truncated toward zero.
int32_t centreInStream(float coordinate);

// Writes the format version and every value.
void writeSettingsValues(const SettingsRecord& settings, BigEndianWriter& out);

// Reads the version and the values that version holds, converting those of older versions.
// Values past the end of a short stream keep what they held. False when not even the
// version is there.
bool readSettingsValues(BigEndianReader& in, SettingsRecord& settings, int32_t& version);

}  // namespace corvantix
