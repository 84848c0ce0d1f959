// The filter's scripting parameters: one row per keyed value of the host's descriptor, in key
// order, drawn from the settings parameter table. The terminology resource, the descriptor
// reader and the descriptor writer all walk this table.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "pluginapi/FilterRecord.h"
#include "settings/ParameterTable.h"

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

constexpr ScriptingCall callOf(ParameterType type) {
  switch (type) {
    case ParameterType::colour:
    case ParameterType::integer: return ScriptingCall::integer;
    case ParameterType::flag: return ScriptingCall::boolean;
    case ParameterType::sunType:
    case ParameterType::glue: return ScriptingCall::enumerated;
    case ParameterType::direction:
    case ParameterType::centre: return ScriptingCall::floating;
  }
  return ScriptingCall::integer;
}

constexpr ScriptingConversion conversionOf(ParameterType type) {
  switch (type) {
    case ParameterType::colour: return ScriptingConversion::colour;
    case ParameterType::integer: return ScriptingConversion::asIs;
    case ParameterType::flag: return ScriptingConversion::flag;
    case ParameterType::sunType:
    case ParameterType::glue: return ScriptingConversion::enumerated;
    case ParameterType::direction:
    case ParameterType::centre: return ScriptingConversion::floating;
  }
  return ScriptingConversion::asIs;
}

// The terminology declares flags and directions as 'long' too; only the centre is 'doub'.
constexpr PiKey terminologyTypeOf(ParameterType type) {
  switch (type) {
    case ParameterType::sunType: return kSunTypeEnumerationType;
    case ParameterType::glue: return kGlueEnumerationType;
    case ParameterType::centre: return kDouble;
    default: return kLong;
  }
}

}  // namespace scripting_table

// Every settings parameter with a key, in the settings table's (key) order.
inline constexpr auto kScriptingParameters = [] {
  using namespace scripting_table;
  std::array<ScriptingParameter, kScriptingParameterCount> parameters{};
  std::size_t next = 0;
  for (const SettingsParameter& p : kSettingsParameters)
    if (p.key != 0)
      parameters[next++] = {p.name, p.key, terminologyTypeOf(p.type), callOf(p.type), p.field, conversionOf(p.type)};
  return parameters;
}();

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

// An enumeration has one code for each value the settings table allows.
static_assert([] {
  for (const SettingsParameter& p : kSettingsParameters)
    for (const ScriptingEnumeration& enumeration : kScriptingEnumerations)
      if (enumeration.type == scripting_table::terminologyTypeOf(p.type) &&
          (p.range.low != 1 || p.range.high != double(enumeration.enumerators.size())))
        return false;
  return true;
}());

}  // namespace corvantix
