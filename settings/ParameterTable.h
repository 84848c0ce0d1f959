// Every value the settings files carry, one row each: where it lives in the settings record and
// the facts that scripting, files, defaults, random settings and the renderer's limits read.
// A parameter is added or changed here; its users derive what they need from this table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "pluginapi/FilterRecord.h"
#include "settings/SettingsRecord.h"

namespace corvantix {

using SettingsField = std::variant<uint16_t SettingsRecord::*, int32_t SettingsRecord::*, float SettingsRecord::*>;

enum class ParameterType : uint8_t {
  colour,     // an 8-bit channel value, kept shifted left by 8 in a 16-bit field
  integer,    // a signed 32-bit value
  flag,       // 0 or 1
  sunType,    // 1 normal, 2 flat, 3 eclipse
  glue,       // glue mode 1 ... 19
  direction,  // a component of a direction-pad vector
  centre,     // the sun centre as a fraction of the filter area
};

struct IntegerRange {
  int32_t low, high;
};

struct ValueRange {
  double low, high;
};

struct SettingsParameter {
  PiKey key;              // scripting key; 0 for a value that scripting does not carry
  std::string_view name;  // scripting name, as the terminology gives it
  SettingsField field;
  ParameterType type;
  // As the user sees it (a colour channel as 0 ... 255). None: the defaults derive the value
  // by a rule of their own, or leave it as it is.
  std::optional<double> defaultValue;
  ValueRange range;      // the values the dialog offers, as the user sees them
  int32_t filePosition;  // place in the settings file's stream of integers; the version is 1
  // The renderer works on a copy clamped to this; none: every value is safe to render.
  std::optional<IntegerRange> renderLimit;
  std::optional<IntegerRange> randomRange;  // Dice draws uniformly from it; none: a rule of its own
};

namespace parameter_table {

using enum ParameterType;
using S = SettingsRecord;
using I = IntegerRange;

constexpr ValueRange kChannel{0, 255};
constexpr ValueRange kPercent{0, 100};
constexpr ValueRange kOnOff{0, 1};
constexpr ValueRange kUnit{-1, 1};
constexpr ValueRange kZeroOne{0, 1};
constexpr ValueRange kSeeds{0, 2047};  // as the program chooses them
constexpr std::nullopt_t kNone = std::nullopt;

// Slider values render up to ten times the dialog range either way. Counts keep what their
// loops need; sunSmear and sunDetail stay near the dialog range because they set the length
// and the stride of the smear walk: past a detail of 100 the stride shrinks to one unit while
// the swirl push does not, and one pixel takes millions of steps.
constexpr I kSlider{-1000, 1000};

}  // namespace parameter_table

// Scripting parameters in key order, then the values only files carry. Columns: key, name,
// field, type, default, range, file position, render limit, random range.
// clang-format off
inline constexpr auto kSettingsParameters = [] {
  using namespace parameter_table;
  return std::array<SettingsParameter, 57>{{
  {piKey("0001"), "sun red",           &S::sunRed,           colour,    142,   kChannel, 2,  kNone,         kNone},
  {piKey("0002"), "sun green",         &S::sunGreen,         colour,    135,   kChannel, 3,  kNone,         kNone},
  {piKey("0003"), "sun blue",          &S::sunBlue,          colour,    191,   kChannel, 4,  kNone,         kNone},
  {piKey("0004"), "flare red",         &S::flareRed,         colour,    185,   kChannel, 5,  kNone,         kNone},
  {piKey("0005"), "flare green",       &S::flareGreen,       colour,    158,   kChannel, 6,  kNone,         kNone},
  {piKey("0006"), "flare blue",        &S::flareBlue,        colour,    58,    kChannel, 7,  kNone,         kNone},
  {piKey("0007"), "halo red",          &S::haloRed,          colour,    207,   kChannel, 8,  kNone,         kNone},
  {piKey("0008"), "halo green",        &S::haloGreen,        colour,    151,   kChannel, 9,  kNone,         kNone},
  {piKey("0009"), "halo blue",         &S::haloBlue,         colour,    64,    kChannel, 10, kNone,         kNone},
  {piKey("0010"), "spike brightness",  &S::spikeBrightness,  integer,   61,    kPercent, 11, kSlider,       I{0, 100}},
  {piKey("0011"), "spike width",       &S::spikeWidth,       integer,   52,    kPercent, 12, I{0, 1000},    I{0, 100}},
  {piKey("0012"), "spike radius",      &S::spikeRadius,      integer,   77,    kPercent, 13, I{0, 1000},    I{0, 100}},
  {piKey("0013"), "spike count",       &S::spikeCount,       integer,   94,    kPercent, 14, I{0, 255},     I{0, 100}},
  {piKey("0014"), "sun radius",        &S::sunRadius,        integer,   38,    kPercent, 15, kSlider,       I{0, 50}},
  {piKey("0015"), "sun cold/hot",      &S::sunColdHot,       integer,   0,     kPercent, 16, kSlider,       I{0, 100}},
  {piKey("0016"), "sun smear",         &S::sunSmear,         integer,   24,    kPercent, 17, I{-100, 100},  I{0, 30}},
  {piKey("0017"), "sun swirl size",    &S::sunSwirlSize,     integer,   30,    kPercent, 18, kSlider,       I{5, 50}},
  {piKey("0018"), "sun swirl count",   &S::sunSwirlCount,    integer,   26,    kPercent, 19, I{0, 100},     I{0, 30}},
  {piKey("0019"), "sun detail",        &S::sunDetail,        integer,   83,    kPercent, 20, I{-1000, 100}, I{30, 70}},
  {piKey("0020"), "spike gamma",       &S::spikeGamma,       integer,   51,    kPercent, 21, kSlider,       I{0, 100}},
  {piKey("0021"), "vortices",          &S::vortices,         flag,      1,     kOnOff,   22, kNone,         I{0, 1}},
  {piKey("0022"), "monopoles",         &S::monopoles,        flag,      0,     kOnOff,   23, kNone,         I{0, 1}},
  {piKey("0023"), "halo radius",       &S::haloRadius,       integer,   67,    kPercent, 24, kSlider,       I{0, 100}},
  {piKey("0024"), "halo brightness",   &S::haloBrightness,   integer,   99,    kPercent, 25, kSlider,       I{30, 70}},
  {piKey("0025"), "bow radius",        &S::bowRadius,        integer,   35,    kPercent, 26, kSlider,       I{0, 100}},
  {piKey("0026"), "bow width",         &S::bowWidth,         integer,   72,    kPercent, 27, kSlider,       I{0, 100}},
  {piKey("0027"), "bow brightness",    &S::bowBrightness,    integer,   42,    kPercent, 28, kSlider,       I{0, 100}},
  {piKey("0028"), "flare width",       &S::flareWidth,       integer,   49,    kPercent, 29, kSlider,       I{0, 100}},
  {piKey("0029"), "flare count",       &S::flareCount,       integer,   45,    kPercent, 30, I{0, 100},     I{0, 20}},
  {piKey("0030"), "spike red",         &S::spikeRed,         colour,    191,   kChannel, 34, kNone,         kNone},
  {piKey("0031"), "spike green",       &S::spikeGreen,       colour,    153,   kChannel, 35, kNone,         kNone},
  {piKey("0032"), "spike blue",        &S::spikeBlue,        colour,    88,    kChannel, 36, kNone,         kNone},
  {piKey("0033"), "bow smear",         &S::bowSmear,         integer,   94,    kPercent, 40, kSlider,       I{0, 100}},
  {piKey("0034"), "flare radius",      &S::flareRadius,      integer,   47,    kPercent, 41, kSlider,       I{0, 50}},
  {piKey("suky"), "sun type",          &S::sunType,          sunType,   1,     {1, 3},   42, kNone,         kNone},
  {piKey("sgky"), "glue",              &S::glue,             glue,      1,     {1, 19},  43, kNone,         kNone},
  {piKey("0037"), "master brightness", &S::masterBrightness, integer,   30,    kPercent, 45, kSlider,       I{25, 37}},
  {piKey("0038"), "flare detail",      &S::flareDetail,      integer,   25,    kPercent, 46, kSlider,       kNone},
  {piKey("0039"), "flip bow",          &S::flipBow,          flag,      1,     kOnOff,   47, kNone,         I{0, 1}},
  {piKey("0040"), "spike diffraction", &S::spikeDiffraction, integer,   25,    kPercent, 48, kSlider,       I{0, 100}},
  {piKey("0041"), "spike detail ",     &S::spikeDetail,      integer,   33,    kPercent, 49, kSlider,       I{20, 80}},
  {piKey("0042"), "flare X",           &S::flareX,           direction, -0.3,  kUnit,    50, kNone,         kNone},
  {piKey("0043"), "flare Y",           &S::flareY,           direction, -0.18, kUnit,    51, kNone,         kNone},
  {piKey("0045"), "spike X",           &S::spikeX,           direction, 0,     kUnit,    53, kNone,         kNone},
  {piKey("0046"), "spike Y",           &S::spikeY,           direction, 0,     kUnit,    54, kNone,         kNone},
  {piKey("0048"), "random seed",       &S::randomSeed,       integer,   203,   kSeeds,   56, kNone,         kNone},
  {piKey("0049"), "flare brightness",  &S::flareBrightness,  integer,   50,    kPercent, 57, kSlider,       I{50, 100}},
  {piKey("0050"), "X center",          &S::xCenter,          centre,    0.65,  kZeroOne, 59, kNone,         kNone},
  {piKey("0051"), "Y center",          &S::yCenter,          centre,    0.5,   kZeroOne, 60, kNone,         kNone},
  // Not scripting parameters: the spare colours nothing draws with, and the z components
  // of the direction vectors.
  {0,             "",                  &S::spareRed,         colour,    kNone, kChannel, 31, kNone,         kNone},
  {0,             "",                  &S::spareGreen,       colour,    kNone, kChannel, 32, kNone,         kNone},
  {0,             "",                  &S::spareBlue,        colour,    kNone, kChannel, 33, kNone,         kNone},
  {0,             "",                  &S::spare2Red,        colour,    kNone, kChannel, 37, kNone,         kNone},
  {0,             "",                  &S::spare2Green,      colour,    kNone, kChannel, 38, kNone,         kNone},
  {0,             "",                  &S::spare2Blue,       colour,    kNone, kChannel, 39, kNone,         kNone},
  {0,             "",                  &S::flareZ,           direction, kNone, kZeroOne, 52, kNone,         kNone},
  {0,             "",                  &S::spikeZ,           direction, 0,     kZeroOne, 55, kNone,         kNone},
  }};
}();
// clang-format on

// The row of a field; naming a field without one does not compile.
consteval const SettingsParameter& settingsParameter(SettingsField field) {
  for (const SettingsParameter& parameter : kSettingsParameters)
    if (parameter.field == field) return parameter;
  throw "not a settings parameter";
}

// Each type in a field of its kind, ranges that hold the default and the random draws, and
// limits only where the values are integers.
static_assert([] {
  for (const SettingsParameter& p : kSettingsParameters) {
    const bool colour = p.type == ParameterType::colour;
    const bool real = p.type == ParameterType::direction || p.type == ParameterType::centre;
    const bool fieldFits = colour ? std::holds_alternative<uint16_t SettingsRecord::*>(p.field)
                           : real ? std::holds_alternative<float SettingsRecord::*>(p.field)
                                  : std::holds_alternative<int32_t SettingsRecord::*>(p.field);
    const bool integerLimits = (!p.renderLimit && !p.randomRange) || (!colour && !real);
    const bool defaultInRange = !p.defaultValue || (*p.defaultValue >= p.range.low && *p.defaultValue <= p.range.high);
    const bool randomInRange =
        !p.randomRange || (p.randomRange->low >= p.range.low && p.randomRange->high <= p.range.high);
    if (!fieldFits || !integerLimits || !defaultInRange || !randomInRange) return false;
  }
  return true;
}());

constexpr std::size_t kScriptingParameterCount = [] {
  std::size_t count = 0;
  for (const SettingsParameter& parameter : kSettingsParameters) count += parameter.key != 0;
  return count;
}();

}  // namespace corvantix
