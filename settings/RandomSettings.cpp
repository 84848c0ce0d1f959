/*
 * Fills a settings record with random values by running a compile-time table of steps in order.
 * Each step names its target through member pointers, and applyStep carries it out with numbers
 * from the caller's generator. All draws advance that one state in nextRandom, so a given seed
 * reproduces the same settings only while the table's order and each step's number of draws stay
 * the same. The Ecce command bypasses the table and replaces just the seed field.
 */
#include "settings/RandomSettings.h"

#include <ctime>

#include "settings/ParameterTable.h"

namespace corvantix {

namespace {

using R = SettingsRecord;

constexpr int32_t kSeedMask = 2047;

// Member pointers name the three channels without a record, so one table can be built at compile
// time and applied to any record.
struct Triple {
  uint16_t R::*red;
  uint16_t R::*green;
  uint16_t R::*blue;
};

struct Direction {
  float R::*x;
  float R::*y;
  float R::*z;
};

constexpr Triple kSunColour{&R::sunRed, &R::sunGreen, &R::sunBlue};
constexpr Triple kFlareColour{&R::flareRed, &R::flareGreen, &R::flareBlue};
constexpr Triple kHaloColour{&R::haloRed, &R::haloGreen, &R::haloBlue};
constexpr Triple kSpareColour{&R::spareRed, &R::spareGreen, &R::spareBlue};
constexpr Triple kSpikeColour{&R::spikeRed, &R::spikeGreen, &R::spikeBlue};
constexpr Triple kSpare2Colour{&R::spare2Red, &R::spare2Green, &R::spare2Blue};

enum class Step : uint8_t {
  range,         // integer = randomInRange over the parameter's random range
  fixed,         // integer = value
  randomColour,  // colour = three random channels
  seed,          // integer = a draw masked to 0 ... 2047
  copyColour,    // colour = source colour
  sunType,       // normal, or eclipse when randomInRange(0, 100) > 94
  maybeCopy,     // colour = source colour when randomInRange(0, 100) > 20
  direction,     // zero, then x and y in -0.7 ... 0.7 when randomInRange(0, 100) > 60
};

// One row of the table. A step kind uses only some of the members; the factory functions below
// leave the others null or zero, and applyStep must not touch those.
struct DiceStep {
  Step step;
  int32_t R::*field;
  int32_t lo, hi, value;
  Triple colour, source;
  Direction direction;
};

// Runs at compile time, so naming a parameter that has no random range stops the build instead of
// failing when the dice are thrown.
consteval DiceStep range(int32_t R::*field) {
  const IntegerRange drawn = *settingsParameter(field).randomRange;
  return {Step::range, field, drawn.low, drawn.high, 0, {}, {}, {}};
}
constexpr DiceStep fixed(int32_t R::*field, int32_t value) { return {Step::fixed, field, 0, 0, value, {}, {}, {}}; }
constexpr DiceStep randomColour(Triple colour) { return {Step::randomColour, nullptr, 0, 0, 0, colour, {}, {}}; }
constexpr DiceStep seed(int32_t R::*field) { return {Step::seed, field, 0, 0, 0, {}, {}, {}}; }
constexpr DiceStep copyColour(Triple colour, Triple source) {
  return {Step::copyColour, nullptr, 0, 0, 0, colour, source, {}};
}
constexpr DiceStep sunType(int32_t R::*field) { return {Step::sunType, field, 0, 100, 0, {}, {}, {}}; }
constexpr DiceStep maybeCopy(Triple colour, Triple source) {
  return {Step::maybeCopy, nullptr, 0, 100, 0, colour, source, {}};
}
constexpr DiceStep direction(Direction d) { return {Step::direction, nullptr, 0, 100, 0, {}, {}, d}; }

// In the order of the draws: the order fixes which random number lands where. The ranges of
// plain draws are the parameters' own.
constexpr DiceStep kDiceSteps[] = {
    range(&R::spikeBrightness),
    range(&R::spikeWidth),
    range(&R::spikeRadius),
    range(&R::spikeCount),
    range(&R::sunRadius),
    range(&R::sunColdHot),
    range(&R::sunSmear),
    range(&R::sunSwirlSize),
    range(&R::sunSwirlCount),
    range(&R::sunDetail),
    range(&R::spikeGamma),
    range(&R::vortices),
    range(&R::monopoles),
    randomColour(kSunColour),
    randomColour(kFlareColour),
    randomColour(kHaloColour),
    range(&R::haloRadius),
    range(&R::haloBrightness),
    range(&R::bowRadius),
    range(&R::bowWidth),
    range(&R::masterBrightness),
    fixed(&R::flareDetail, 25),
    range(&R::flareBrightness),  // 50 + (0, 50): the same draws as (50, 100)
    range(&R::flipBow),
    range(&R::bowBrightness),
    range(&R::flareWidth),
    range(&R::flareCount),
    range(&R::spikeDiffraction),
    range(&R::spikeDetail),
    seed(&R::randomSeed),
    randomColour(kSpikeColour),
    randomColour(kSpare2Colour),
    copyColour(kSpareColour, kHaloColour),
    sunType(&R::sunType),
    range(&R::bowSmear),
    range(&R::flareRadius),
    maybeCopy(kSpikeColour, kSunColour),
    direction({&R::flareX, &R::flareY, &R::flareZ}),
    direction({&R::spikeX, &R::spikeY, &R::spikeZ}),
};

// Every parameter with a random range is drawn once.
static_assert([] {
  for (const SettingsParameter& parameter : kSettingsParameters) {
    if (!parameter.randomRange) continue;
    int draws = 0;
    // Only range steps count here. A parameter that has a random range but is set by a fixed step
    // fails the check, as does one listed twice.
    for (const DiceStep& step : kDiceSteps)
      draws += step.step == Step::range && parameter.field == SettingsField(step.field);
    if (draws != 1) return false;
  }
  return true;
}());

// Puts the draw's low eight bits into the channel's high byte and leaves the low byte zero: 0x7F
// becomes 0x7F00.
uint16_t randomChannel(RandomGenerator& generator) { return uint16_t((nextRandom(generator) & 0xff) << 8); }

void copy(SettingsRecord& s, Triple to, Triple from) {
  s.*to.red = s.*from.red;
  s.*to.green = s.*from.green;
  s.*to.blue = s.*from.blue;
}

// Whole hundredths from -0.7 to 0.7: a draw of 35 gives (35 - 70) / 100 = -0.35.
float randomDirectionComponent(RandomGenerator& generator) {
  return float(double(randomInRange(generator, 0, 140) - 70) / 100.0);
}

void applyStep(RandomGenerator& generator, SettingsRecord& s, const DiceStep& d) {
  switch (d.step) {
    case Step::range: s.*d.field = randomInRange(generator, d.lo, d.hi); break;
    case Step::fixed: s.*d.field = d.value; break;
    case Step::randomColour:
      s.*d.colour.red = randomChannel(generator);
      s.*d.colour.green = randomChannel(generator);
      s.*d.colour.blue = randomChannel(generator);
      break;
    case Step::seed: s.*d.field = nextRandom(generator) & kSeedMask; break;
    // The source must already hold its new colour. The table therefore draws the halo colour
    // before the spare one copies it, and the sun colour before the spikes may take it.
    case Step::copyColour: copy(s, d.colour, d.source); break;
    case Step::sunType:
      s.*d.field = kSunNormal;
      // The draw is made whichever type results. The values 95 to 100 give an eclipse, 6 of 101.
      if (randomInRange(generator, d.lo, d.hi) > 94) s.*d.field = kSunEclipse;
      break;
    case Step::maybeCopy:
      // The values 21 to 100 copy, 80 of 101; otherwise the colour drawn earlier stays.
      if (randomInRange(generator, d.lo, d.hi) > 20) copy(s, d.colour, d.source);
      break;
    case Step::direction:
      // Z stays zero in both cases. The two component draws happen only for 61 to 100, so this
      // outcome also shifts which numbers the later steps receive.
      s.*d.direction.x = s.*d.direction.y = s.*d.direction.z = 0.0f;
      if (randomInRange(generator, d.lo, d.hi) > 60) {
        s.*d.direction.x = randomDirectionComponent(generator);
        s.*d.direction.y = randomDirectionComponent(generator);
      }
      break;
  }
}

}  // namespace

void seedRandom(RandomGenerator& generator, uint32_t seed) { generator.state = seed; }

// The clock counts whole seconds, so seeding twice within one second restarts the same sequence.
void seedRandomFromClock(RandomGenerator& generator) { seedRandom(generator, uint32_t(std::time(nullptr))); }

// Advances the state, then returns its bits 16 to 30, which vary better than the low ones. From
// state 0 the new state is 2531011 and the result is 2531011 >> 16 = 38.
int32_t nextRandom(RandomGenerator& generator) {
  generator.state = generator.state * 214013u + 2531011u;  // wraps modulo 2^32 by design
  return int32_t((generator.state >> 16) & uint32_t(kRandomMax));
}

// Draws under a mask of one bits that covers the span and rejects what lies above hi, which keeps
// the values equally likely where a remainder would favour the low ones. For 0 to 100 the mask
// grows to 127, and 101 to 127 are drawn again. One call may thus use several numbers from the
// generator.
int32_t randomInRange(RandomGenerator& generator, int32_t lo, int32_t hi) {
  if (lo > hi) {
    int32_t swapped = lo;
    lo = hi;
    hi = swapped;
  }
  // Taken in 64 bits because the distance between two 32-bit bounds can exceed 32 bits.
  const int64_t span = int64_t(hi) - lo;
  int64_t mask = 1;
  while (span > mask && mask != INT32_MAX) mask = 2 * mask + 1;
  for (;;) {
    // Dropping four of the 15 bits leaves 11, at most 2047, which is where the limit on the span
    // comes from. With equal bounds the mask is still 1, so even then at least one number is used.
    const int64_t value = lo + ((nextRandom(generator) >> 4) & mask);
    if (value <= hi) return int32_t(value);
  }
}

void diceSettings(RandomGenerator& generator, SettingsRecord& settings) {
  for (const auto& step : kDiceSteps) applyStep(generator, settings, step);
}

// Takes exactly one draw, masked to 0 to 2047 like the seed step of the dice.
void ecceSettings(RandomGenerator& generator, SettingsRecord& settings) {
  settings.randomSeed = nextRandom(generator) & kSeedMask;
}

}  // namespace corvantix
