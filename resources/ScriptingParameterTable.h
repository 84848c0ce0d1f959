// The filter's scripting parameters: one row per keyed value of the host's descriptor, in key
// order. The terminology resource, the descriptor reader and the descriptor writer all walk
// this table, so a parameter is added or changed here and nowhere else.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "pluginapi/FilterRecord.h"
#include "settings/SettingsRecord.h"

namespace corvantix {

// The descriptor procedure a value travels with, for reading and writing alike.
enum class ScriptingCall : uint8_t { integer, floating, boolean, enumerated };

enum class ScriptingConversion : uint8_t {
  colour,      // read: value * 256 kept to 16 bits; write: the high byte
  asIs,        // integers stored without range checks
  flag,        // 0 or 1
  enumerated,  // code of the enumeration <-> position 1 ... count; '<NO>' when out of range
  floating,    // double <-> float
};

using SettingsField = std::variant<uint16_t SettingsRecord::*, int32_t SettingsRecord::*, float SettingsRecord::*>;

struct ScriptingParameter {
  std::string_view name;  // also the description in the terminology
  PiKey key;
  PiKey terminologyType;  // 'long', 'doub', or the enumeration's type
  ScriptingCall call;
  SettingsField field;
  ScriptingConversion conversion;
};

struct ScriptingEnumerator {
  PiKey code;
  std::string_view name;
};

struct ScriptingEnumeration {
  PiKey type;
  std::span<const ScriptingEnumerator> enumerators;  // code i + 1 is settings value i + 1
};

constexpr PiKey kScriptingClass = piKey("Tcvx");
constexpr PiKey kScriptingEvent = piKey("Tcvx");
constexpr PiKey kScriptingNoCode = piKey("<NO>");  // written for a value outside the enumeration

constexpr PiKey kSunTypeEnumerationType = piKey("suty");
constexpr PiKey kGlueEnumerationType = piKey("sgty");

inline constexpr ScriptingEnumerator kSunTypeEnumerators[] = {
    {piKey("su01"), "normal"},
    {piKey("su02"), "flat"},
    {piKey("su03"), "eclipse"},
};

inline constexpr ScriptingEnumerator kGlueEnumerators[] = {
    {piKey("sg01"), "normal"},     {piKey("sg02"), "procedural +"}, {piKey("sg03"), "procedural -"},
    {piKey("sg04"), "difference"}, {piKey("sg05"), "lighten"},      {piKey("sg06"), "darken"},
    {piKey("sg07"), "add"},        {piKey("sg08"), "subtract"},     {piKey("sg09"), "multiply"},
    {piKey("sg10"), "screen"},     {piKey("sg11"), "composite"},    {piKey("sg12"), "hard light"},
    {piKey("sg13"), "overlay"},    {piKey("sg14"), "superlay"},     {piKey("sg15"), "exclusion"},
    {piKey("sg16"), "color"},      {piKey("sg17"), "luminance"},    {piKey("sg18"), "linear light"},
    {piKey("sg19"), "pin light"},
};

inline constexpr ScriptingEnumeration kScriptingEnumerations[] = {
    {kSunTypeEnumerationType, kSunTypeEnumerators},
    {kGlueEnumerationType, kGlueEnumerators},
};

namespace scripting_table {
constexpr PiKey kLong = piKey("long");
constexpr PiKey kDouble = piKey("doub");
using enum ScriptingCall;
using C = ScriptingConversion;
using S = SettingsRecord;
}  // namespace scripting_table

// clang-format off
inline constexpr auto kScriptingParameters = [] {
  using namespace scripting_table;
  return std::array<ScriptingParameter, 49>{{
      {"sun red",           piKey("0001"), kLong,   integer,    &S::sunRed,           C::colour},
      {"sun green",         piKey("0002"), kLong,   integer,    &S::sunGreen,         C::colour},
      {"sun blue",          piKey("0003"), kLong,   integer,    &S::sunBlue,          C::colour},
      {"flare red",         piKey("0004"), kLong,   integer,    &S::flareRed,         C::colour},
      {"flare green",       piKey("0005"), kLong,   integer,    &S::flareGreen,       C::colour},
      {"flare blue",        piKey("0006"), kLong,   integer,    &S::flareBlue,        C::colour},
      {"halo red",          piKey("0007"), kLong,   integer,    &S::haloRed,          C::colour},
      {"halo green",        piKey("0008"), kLong,   integer,    &S::haloGreen,        C::colour},
      {"halo blue",         piKey("0009"), kLong,   integer,    &S::haloBlue,         C::colour},
      {"spike brightness",  piKey("0010"), kLong,   integer,    &S::spikeBrightness,  C::asIs},
      {"spike width",       piKey("0011"), kLong,   integer,    &S::spikeWidth,       C::asIs},
      {"spike radius",      piKey("0012"), kLong,   integer,    &S::spikeRadius,      C::asIs},
      {"spike count",       piKey("0013"), kLong,   integer,    &S::spikeCount,       C::asIs},
      {"sun radius",        piKey("0014"), kLong,   integer,    &S::sunRadius,        C::asIs},
      {"sun cold/hot",      piKey("0015"), kLong,   integer,    &S::sunColdHot,       C::asIs},
      {"sun smear",         piKey("0016"), kLong,   integer,    &S::sunSmear,         C::asIs},
      {"sun swirl size",    piKey("0017"), kLong,   integer,    &S::sunSwirlSize,     C::asIs},
      {"sun swirl count",   piKey("0018"), kLong,   integer,    &S::sunSwirlCount,    C::asIs},
      {"sun detail",        piKey("0019"), kLong,   integer,    &S::sunDetail,        C::asIs},
      {"spike gamma",       piKey("0020"), kLong,   integer,    &S::spikeGamma,       C::asIs},
      {"vortices",          piKey("0021"), kLong,   boolean,    &S::vortices,         C::flag},
      {"monopoles",         piKey("0022"), kLong,   boolean,    &S::monopoles,        C::flag},
      {"halo radius",       piKey("0023"), kLong,   integer,    &S::haloRadius,       C::asIs},
      {"halo brightness",   piKey("0024"), kLong,   integer,    &S::haloBrightness,   C::asIs},
      {"bow radius",        piKey("0025"), kLong,   integer,    &S::bowRadius,        C::asIs},
      {"bow width",         piKey("0026"), kLong,   integer,    &S::bowWidth,         C::asIs},
      {"bow brightness",    piKey("0027"), kLong,   integer,    &S::bowBrightness,    C::asIs},
      {"flare width",       piKey("0028"), kLong,   integer,    &S::flareWidth,       C::asIs},
      {"flare count",       piKey("0029"), kLong,   integer,    &S::flareCount,       C::asIs},
      {"spike red",         piKey("0030"), kLong,   integer,    &S::spikeRed,         C::colour},
      {"spike green",       piKey("0031"), kLong,   integer,    &S::spikeGreen,       C::colour},
      {"spike blue",        piKey("0032"), kLong,   integer,    &S::spikeBlue,        C::colour},
      {"bow smear",         piKey("0033"), kLong,   integer,    &S::bowSmear,         C::asIs},
      {"flare radius",      piKey("0034"), kLong,   integer,    &S::flareRadius,      C::asIs},
      {"sun type",          piKey("suky"), kSunTypeEnumerationType, enumerated, &S::sunType, C::enumerated},
      {"glue",              piKey("sgky"), kGlueEnumerationType,    enumerated, &S::glue,    C::enumerated},
      {"master brightness", piKey("0037"), kLong,   integer,    &S::masterBrightness, C::asIs},
      {"flare detail",      piKey("0038"), kLong,   integer,    &S::flareDetail,      C::asIs},
      {"flip bow",          piKey("0039"), kLong,   boolean,    &S::flipBow,          C::flag},
      {"spike diffraction", piKey("0040"), kLong,   integer,    &S::spikeDiffraction, C::asIs},
      {"spike detail ",     piKey("0041"), kLong,   integer,    &S::spikeDetail,      C::asIs},
      {"flare X",           piKey("0042"), kLong,   floating,   &S::flareX,           C::floating},
      {"flare Y",           piKey("0043"), kLong,   floating,   &S::flareY,           C::floating},
      {"spike X",           piKey("0045"), kLong,   floating,   &S::spikeX,           C::floating},
      {"spike Y",           piKey("0046"), kLong,   floating,   &S::spikeY,           C::floating},
      {"random seed",       piKey("0048"), kLong,   integer,    &S::randomSeed,       C::asIs},
      {"flare brightness",  piKey("0049"), kLong,   integer,    &S::flareBrightness,  C::asIs},
      {"X center",          piKey("0050"), kDouble, floating,   &S::xCenter,          C::floating},
      {"Y center",          piKey("0051"), kDouble, floating,   &S::yCenter,          C::floating},
  }};
}();
// clang-format on

// The key array handed to the host's read procedure: every key in table order, then zero.
inline constexpr auto kScriptingKeyArray = [] {
  std::array<PiKey, kScriptingParameters.size() + 1> keys{};
  for (size_t i = 0; i < kScriptingParameters.size(); ++i) keys[i] = kScriptingParameters[i].key;
  return keys;
}();

// The enumeration of an enumerated parameter (by its terminology type), or none.
constexpr const ScriptingEnumeration* scriptingEnumeration(PiKey type) {
  for (const auto& enumeration : kScriptingEnumerations)
    if (enumeration.type == type) return &enumeration;
  return nullptr;
}

}  // namespace corvantix
