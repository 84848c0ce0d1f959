// Random settings: the process's pseudo-random generator and the Dice and Ecce commands.
#pragma once

#include <cstdint>

#include "settings/SettingsRecord.h"

namespace corvantix {

constexpr int32_t kRandomMax = 32767;

// A linear congruential generator with results 0 ... 32767. One instance serves the
// process; it is seeded from the clock at every Prepare.
struct RandomGenerator {
  uint32_t state;
};

void seedRandom(RandomGenerator& generator, uint32_t seed);
void seedRandomFromClock(RandomGenerator& generator);
int32_t nextRandom(RandomGenerator& generator);

// Uniform over lo ... hi, the bounds in either order. Spans up to 2047.
int32_t randomInRange(RandomGenerator& generator, int32_t lo, int32_t hi);

// Dice: new random effect parameters. The glue, the sun centre and the fields that are not
// effect parameters stay.
void diceSettings(RandomGenerator& generator, SettingsRecord& settings);

// Ecce: a new random seed only.
void ecceSettings(RandomGenerator& generator, SettingsRecord& settings);

}  // namespace corvantix
