/*
 * Turns the plug-in's terminology and its recorded defaults into a list of typed parameters, and
 * reads and writes their values as text. buildCatalog settles each parameter's value type once;
 * parsing and the texts of refusals then switch on that type. An assignment is split at its equals
 * sign, its name looked up, its value parsed by type, and the result put into a descriptor.
 * Enumerations are held as pointers into the plug-in file's terminology, so a catalog must not
 * outlive that file or see its suites change.
 */
#include "hosts/parameters/ParameterCatalog.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "hosts/engine/QuotedExcerpt.h"

namespace corvantix::hosts {

namespace {

// 0014 and '0014' both name the key.
bool asKey(const std::string& text, PiKey& key) {
  // The quoted form is six characters and is cut to the four inside. The first character lands in
  // the highest byte, so 0014 becomes 0x30303134. Letters keep their case, unlike in names.
  std::string code = text;
  if (code.size() == 6 && code.front() == '\'' && code.back() == '\'') code = code.substr(1, 4);
  if (code.size() != 4) return false;
  key = 0;
  for (char c : code) key = (key << 8) | static_cast<unsigned char>(c);
  return true;
}

// The event whose id the property list gives, else the first one found in any suite; null when
// there is none. The suite is set together with the event and left untouched on null, so test the
// event before using it.
const TerminologyEvent* filterEvent(const PluginFile& plugin, const TerminologySuite*& suite) {
  const PiKey wanted = plugin.properties.terminology.eventId;
  const TerminologyEvent* first = nullptr;
  for (const TerminologySuite& candidate : plugin.terminology.suites) {
    for (const TerminologyEvent& event : candidate.events) {
      if (!first) {
        first = &event;
        suite = &candidate;
      }
      if (event.eventId == wanted) {
        suite = &candidate;
        return &event;
      }
    }
  }
  return first;
}

// A parameter's declared type doubles as the id of its enumeration; null means the type is not one
// this suite enumerates.
const TerminologyEnumeration* enumerationOf(const TerminologySuite& suite, PiKey type) {
  for (const TerminologyEnumeration& enumeration : suite.enumerations)
    if (enumeration.type == type) return &enumeration;
  return nullptr;
}

// Looks at the enumeration first, so that field must be filled in before the call. 0 stands for a
// type that text cannot give.
PiKey typeFromTerminology(const CatalogParameter& parameter) {
  if (parameter.enumeration) return kPiTypeEnumerated;
  if (parameter.terminologyType == kPiTypeInteger || parameter.terminologyType == kPiTypeFloat ||
      parameter.terminologyType == kPiTypeBoolean)
    return parameter.terminologyType;
  return 0;
}

// Blanks here are spaces only: a tab stays and makes a number fail. Text of nothing but spaces
// returns early, as there is no first character to cut from.
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Names compare without regard to case or surrounding blanks ("spike detail " ends in one).
std::string folded(const std::string& text) {
  std::string result = trimmed(text);
  for (char& c : result) c = char(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

// from_chars skips no blanks, takes a minus but no plus, and may stop early, so the whole text
// must be used up: "12.5" stops at the point and 2147483648 is out of range, and both are refused.
bool parseInteger(const std::string& text, int32_t& value) {
  const std::string digits = trimmed(text);
  const char* end = digits.data() + digits.size();
  const auto [stop, failure] = std::from_chars(digits.data(), end, value);
  return !digits.empty() && failure == std::errc() && stop == end;
}

// Infinite and not-a-number values are refused: nothing in the filter expects them.
bool parseFloat(const std::string& text, double& value) {
  // from_chars reads the point as the decimal mark whatever the locale, so "0,25" stops at the
  // comma and is refused.
  const std::string digits = trimmed(text);
  const char* end = digits.data() + digits.size();
  const auto [stop, failure] = std::from_chars(digits.data(), end, value);
  return !digits.empty() && failure == std::errc() && stop == end && std::isfinite(value);
}

// The value is written even for a word that is refused, as false, so only the return tells the two
// apart.
bool parseBoolean(const std::string& text, bool& value) {
  const std::string word = folded(text);
  const bool yes = word == "true" || word == "yes" || word == "1";
  const bool no = word == "false" || word == "no" || word == "0";
  value = yes;
  return yes || no;
}

// The first enumerator that matches by name or by code wins. Text of four characters counts as a
// possible code as well as a name, so a four-letter name still works; the name ignores case, the
// code does not.
bool parseEnumerator(const TerminologyEnumeration& enumeration, const std::string& text, PiKey& code) {
  PiKey asCode = 0;
  const bool maybeCode = asKey(text, asCode);
  for (const TerminologyEnumerator& enumerator : enumeration.enumerators) {
    if (folded(enumerator.name) == folded(text) || (maybeCode && enumerator.code == asCode)) {
      code = enumerator.code;
      return true;
    }
  }
  return false;
}

std::string enumeratorChoices(const TerminologyEnumeration& enumeration) {
  std::string choices;
  for (const TerminologyEnumerator& enumerator : enumeration.enumerators) {
    if (!choices.empty()) choices += ", ";
    choices += "\"" + enumerator.name + "\" (" + keyText(enumerator.code) + ")";
  }
  return choices;
}

}  // namespace

// An enumerated parameter must have its enumeration here, as it is dereferenced untested;
// buildCatalog sees to that. Type 0 falls out of the switch to the last line.
std::string expectedValues(const CatalogParameter& parameter) {
  switch (parameter.valueType) {
    case kPiTypeInteger: return "a whole number from -2147483648 to 2147483647";
    case kPiTypeFloat: return "a decimal number such as 0.25";
    case kPiTypeBoolean: return "true, false, yes, no, 1 or 0";
    case kPiTypeEnumerated: return "one of " + enumeratorChoices(*parameter.enumeration);
  }
  return "nothing the command line can give: its type is '" + keyText(parameter.terminologyType) + "'";
}

ParameterCatalog buildCatalog(const PluginFile& plugin, const Descriptor& recordedDefaults) {
  ParameterCatalog catalog;
  catalog.defaults = recordedDefaults;
  const TerminologySuite* suite = nullptr;
  const TerminologyEvent* event = filterEvent(plugin, suite);
  // A plug-in without events still gives a catalog: no parameters, event id 0, and the defaults as
  // recorded.
  if (!event) return catalog;
  catalog.eventId = event->eventId;
  for (const TerminologyParameter& declared : event->parameters) {
    CatalogParameter parameter;
    parameter.name = declared.name;
    parameter.key = declared.key;
    parameter.terminologyType = declared.type;
    parameter.enumeration = enumerationOf(*suite, declared.type);
    parameter.valueType = typeFromTerminology(parameter);
    // The recorded type overrides the terminology's: a parameter declared 'long' but recorded as a
    // boolean then takes true and false.
    for (const DescriptorValue& recorded : recordedDefaults)
      if (recorded.key == declared.key) parameter.valueType = recorded.type;
    // An enumerated value whose enumeration is unknown has no choices to offer. Type 0 makes
    // parsing refuse it instead of following a null pointer.
    if (parameter.valueType == kPiTypeEnumerated && !parameter.enumeration) parameter.valueType = 0;
    catalog.parameters.push_back(parameter);
  }
  return catalog;
}

// The pointer goes into the catalog's vector, so it holds only while the catalog lives and its
// parameters stay as they are.
const CatalogParameter* parameterWithKey(const ParameterCatalog& catalog, PiKey key) {
  for (const CatalogParameter& parameter : catalog.parameters)
    if (parameter.key == key) return &parameter;
  return nullptr;
}

// Every name is tried before any key, so a parameter named like another's key is the one found. A
// blank name is kept from matching a parameter whose own name is blank.
const CatalogParameter* findParameter(const ParameterCatalog& catalog, const std::string& nameOrKey) {
  const std::string wanted = folded(nameOrKey);
  for (const CatalogParameter& parameter : catalog.parameters)
    if (!wanted.empty() && folded(parameter.name) == wanted) return &parameter;
  PiKey key = 0;
  return asKey(nameOrKey, key) ? parameterWithKey(catalog, key) : nullptr;
}

// The result is written only when the text is valid. A parameter of type 0 has no case in the
// switch and so ends in the error.
bool parseParameterValue(const CatalogParameter& parameter, const std::string& text, DescriptorValue& out,
                         std::string& error) {
  bool valid = false;
  switch (parameter.valueType) {
    case kPiTypeInteger: {
      int32_t value = 0;
      if ((valid = parseInteger(text, value))) out = descriptorInteger(parameter.key, value);
      break;
    }
    case kPiTypeFloat: {
      double value = 0;
      if ((valid = parseFloat(text, value))) out = descriptorFloat(parameter.key, value);
      break;
    }
    case kPiTypeBoolean: {
      bool value = false;
      if ((valid = parseBoolean(text, value))) out = descriptorBoolean(parameter.key, value);
      break;
    }
    case kPiTypeEnumerated: {
      PiKey code = 0;
      // The declared type goes along with the code, as it tells which enumeration the code belongs
      // to.
      if ((valid = parseEnumerator(*parameter.enumeration, text, code)))
        out = descriptorEnumerated(parameter.key, parameter.terminologyType, code);
      break;
    }
  }
  if (!valid)
    error = "\"" + excerpt(text) + "\" is not a value of " + describeParameter(parameter) + ": it takes " +
            expectedValues(parameter);
  return valid;
}

// Goes by the type the value carries, not the one in the catalog, so the right member of the value
// is read even where the two differ.
std::string formatParameterValue(const CatalogParameter& parameter, const DescriptorValue& value) {
  switch (value.type) {
    case kPiTypeInteger: return std::to_string(value.integer);
    case kPiTypeBoolean: return value.integer ? "true" : "false";
    case kPiTypeFloat: {
      char digits[32];
      // Without a precision to_chars writes the shortest digits that read back as the same double,
      // 0.1 for 0.1; that takes at most 24 characters, so 32 are enough.
      const auto [end, failure] = std::to_chars(digits, digits + sizeof digits, value.number);
      return failure == std::errc() ? std::string(digits, end) : std::string("?");
    }
    case kPiTypeEnumerated:
      if (parameter.enumeration)
        for (const TerminologyEnumerator& enumerator : parameter.enumeration->enumerators)
          if (enumerator.code == value.enumValue) return enumerator.name;
      // A code the enumeration does not list is shown as the code itself.
      return keyText(value.enumValue);
  }
  return "?";
}

std::string describeParameter(const CatalogParameter& parameter) {
  return "\"" + parameter.name + "\" (" + keyText(parameter.key) + ")";
}

std::string listParameterChoices(const ParameterCatalog& catalog) {
  std::string choices;
  for (const CatalogParameter& parameter : catalog.parameters) {
    if (!choices.empty()) choices += ", ";
    choices += describeParameter(parameter);
  }
  return choices;
}

// Replacing in place keeps the order of the descriptor and leaves a key that was there once there
// once.
void putDescriptorValue(Descriptor& descriptor, const DescriptorValue& value) {
  const auto same = std::find_if(descriptor.begin(), descriptor.end(),
                                 [&](const DescriptorValue& held) { return held.key == value.key; });
  if (same != descriptor.end())
    *same = value;
  else
    descriptor.push_back(value);
}

bool applyAssignment(const ParameterCatalog& catalog, const std::string& assignment, Descriptor& descriptor,
                     std::string& error) {
  // Only the first equals sign splits, so a value may hold more of them.
  const size_t equals = assignment.find('=');
  if (equals == std::string::npos) {
    error = "--set " + excerpt(assignment) + ": write NAME=VALUE";
    return false;
  }
  const std::string name = assignment.substr(0, equals);
  const CatalogParameter* parameter = findParameter(catalog, name);
  if (!parameter) {
    error = "--set " + excerpt(assignment) + ": the filter has no parameter \"" + excerpt(name) +
            "\"; its parameters are " + listParameterChoices(catalog);
    return false;
  }
  // Parsed into a value of its own, so a refused assignment leaves the descriptor as it was.
  DescriptorValue value;
  if (!parseParameterValue(*parameter, assignment.substr(equals + 1), value, error)) {
    error = "--set " + excerpt(assignment) + ": " + error;
    return false;
  }
  putDescriptorValue(descriptor, value);
  return true;
}

}  // namespace corvantix::hosts
