// The filter's scripting parameters as the command line offers them: names, keys and
// enumerations from the terminology in the plug-in's file, value types from the descriptor
// the plug-in records for its defaults (the terminology declares several booleans and
// floats as 'long', so only the recorded descriptor tells them apart).
#pragma once

#include <string>
#include <vector>

#include "hosts/engine/Engine.h"

namespace corvantix::hosts {

struct CatalogParameter {
  std::string name;  // as the terminology gives it, trailing blanks included
  PiKey key = 0;
  PiKey terminologyType = 0;
  PiKey valueType = 0;  // kPiTypeInteger, kPiTypeFloat, kPiTypeBoolean or kPiTypeEnumerated; 0: none of them
  const TerminologyEnumeration* enumeration = nullptr;  // for enumerated values; points into the plug-in file
};

struct ParameterCatalog {
  PiKey eventId = 0;
  std::vector<CatalogParameter> parameters;  // in terminology order
  Descriptor defaults;                       // as the plug-in recorded them; may be empty
};

// The parameters of the filter's event. A parameter the recorded defaults lack takes its type
// from the terminology ('long', 'doub', 'bool' or an enumeration).
ParameterCatalog buildCatalog(const PluginFile& plugin, const Descriptor& recordedDefaults);

// What a parameter takes, as refusals list it: its type, or the names and codes of its enumeration.
std::string expectedValues(const CatalogParameter& parameter);

// By key (0014 or '0014') or by name: case and surrounding blanks do not matter.
const CatalogParameter* findParameter(const ParameterCatalog& catalog, const std::string& nameOrKey);
const CatalogParameter* parameterWithKey(const ParameterCatalog& catalog, PiKey key);

// Reads a value of the parameter's type from text. On failure the error names the parameter
// and says what its values look like.
bool parseParameterValue(const CatalogParameter& parameter, const std::string& text, DescriptorValue& out,
                         std::string& error);

// The value as parseParameterValue reads it back.
std::string formatParameterValue(const CatalogParameter& parameter, const DescriptorValue& value);

// "name" ('key'), for messages.
std::string describeParameter(const CatalogParameter& parameter);
// Every parameter, for an error that lists the choices.
std::string listParameterChoices(const ParameterCatalog& catalog);

// Replaces the value with the same key, or appends it.
void putDescriptorValue(Descriptor& descriptor, const DescriptorValue& value);

// NAME=VALUE from the command line into the descriptor; false and a message naming it when
// the name or the value is not one the filter knows.
bool applyAssignment(const ParameterCatalog& catalog, const std::string& assignment, Descriptor& descriptor,
                     std::string& error);

}  // namespace corvantix::hosts
