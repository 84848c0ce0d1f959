// The sun centre to the bit. The values stream holds it in 65536ths, which puts the sun up to
// a pixel away from where the dialog drew it; a short block after the thumbnail section keeps
// the floats themselves. Readers of the stream alone stop before it and still find every value.
#pragma once

#include <cstddef>

#include "settings/BigEndian.h"
#include "settings/SettingsRecord.h"

namespace corvantix {

constexpr std::size_t kExactCentreBytes = 12;  // the tag, then the two floats' bits

void writeExactCentre(const SettingsRecord& settings, BigEndianWriter& out);

// Replaces the centre read from the stream with the block's floats, each only where it
// agrees with the stream's value: a block left behind by a tool that changed the stream alone
// is passed over. Nothing changes where no block follows.
void readExactCentre(BigEndianReader& in, SettingsRecord& settings);

}  // namespace corvantix
