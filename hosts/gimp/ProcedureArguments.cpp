/*
 * Translates between the filter's parameter catalogue and GIMP's procedure arguments, in both
 * directions. For registration, each parameter becomes a type, a name and a description; for a
 * run, the values given are parsed over the catalogue's defaults into a descriptor. Arguments are
 * matched to parameters by position alone, so registration and reading must use the same catalogue
 * order.
 */
#include "hosts/gimp/ProcedureArguments.h"

#include <cctype>
#include <charconv>

#include "settings/ParameterTable.h"

namespace corvantix::hosts {

namespace {

// Registration and argumentText both use this mapping, so the union member read from a GimpParam
// is the one GIMP filled in. Booleans and whole numbers share INT32.
GimpPDBArgType argumentType(const CatalogParameter& parameter) {
  switch (parameter.valueType) {
    case kPiTypeFloat: return GIMP_PDB_FLOAT;
    case kPiTypeEnumerated: return GIMP_PDB_STRING;
  }
  return GIMP_PDB_INT32;
}

// The parameter's row of the settings table, for its ranges; none for a parameter the table
// does not know (a newer terminology).
const SettingsParameter* tableRow(PiKey key) {
  for (const SettingsParameter& row : kSettingsParameters)
    if (row.key == key) return &row;
  return nullptr;
}

// As short as the value allows: the filter keeps floats, so -0.3 rather than -0.30000001192092896.
std::string shortNumber(double value) {
  char digits[32];
  const auto [end, failure] = std::to_chars(digits, digits + sizeof digits, float(value));
  return failure == std::errc() ? std::string(digits, end) : std::string("?");
}

// What the argument takes in GIMP's terms, as GIMP's own filters say it ("0 <= radius <= 100").
std::string takes(const CatalogParameter& parameter, const std::string& name) {
  // The row may be null. Enumerations and booleans are answered without a range, and the null case
  // returns before the range is read.
  const SettingsParameter* row = tableRow(parameter.key);
  if (parameter.valueType == kPiTypeEnumerated) return expectedValues(parameter) + ", by name or code";
  if (parameter.valueType == kPiTypeBoolean || (row && row->type == ParameterType::flag)) return "1 or 0";
  if (!row) return parameter.valueType == kPiTypeFloat ? "a decimal number" : "a whole number";
  std::string range = shortNumber(row->range.low) + " <= " + name + " <= " + shortNumber(row->range.high);
  if (row->renderLimit)
    range += " in the dialog; from " + std::to_string(row->renderLimit->low) + " to " +
             std::to_string(row->renderLimit->high) + " drawn";
  if (row->type == ParameterType::centre) range += ", a share of the layer's side";
  if (row->type == ParameterType::direction) range += ", a component of the direction";
  return range;
}

// A parameter with no entry among the defaults gets no default clause.
std::string describeArgument(const ParameterCatalog& catalog, const CatalogParameter& parameter) {
  std::string description = describeParameter(parameter) + ": " + takes(parameter, gimpArgumentName(parameter.name));
  for (const DescriptorValue& value : catalog.defaults) {
    if (value.key != parameter.key) continue;
    switch (value.type) {
      // Written as 1 or 0 because the argument is an INT32, matching what takes() tells the caller
      // to pass.
      case kPiTypeBoolean: description += std::string("; default ") + (value.integer ? "1" : "0"); break;
      case kPiTypeFloat: description += "; default " + shortNumber(value.number); break;
      default: description += "; default " + formatParameterValue(parameter, value);
    }
  }
  return description;
}

// A GIMP argument as the text the command line would have been given for it.
std::string argumentText(const CatalogParameter& parameter, const GimpParam& argument) {
  switch (argumentType(parameter)) {
    case GIMP_PDB_FLOAT: {
      char digits[32];
      // Formatted from the full double, unlike shortNumber, so the parser gets exactly the number
      // the caller passed.
      const auto [end, failure] = std::to_chars(digits, digits + sizeof digits, argument.data.d_float);
      return failure == std::errc() ? std::string(digits, end) : std::string("?");
    }
    // A null string becomes empty text, since a std::string cannot be built from null.
    case GIMP_PDB_STRING: return argument.data.d_string ? argument.data.d_string : "";
    default: return std::to_string(argument.data.d_int32);
  }
}

}  // namespace

// Each run of other characters becomes one hyphen, with none at either end: "Sun  Radius (%)"
// grows to "sun-radius-" and loses the last hyphen. A name without letters or digits comes out
// empty.
std::string gimpArgumentName(const std::string& parameterName) {
  std::string name;
  for (const char c : parameterName) {
    // The cast matters: isalnum and tolower are undefined for negative char values.
    if (std::isalnum(static_cast<unsigned char>(c)))
      name += char(std::tolower(static_cast<unsigned char>(c)));
    else if (!name.empty() && name.back() != '-')
      name += '-';
  }
  while (!name.empty() && name.back() == '-') name.pop_back();
  return name;
}

// The first three arguments are not parameters, so catalogue parameter 0 is argument 3 of the
// procedure.
std::vector<ProcedureArgument> filterArguments(const ParameterCatalog& catalog) {
  std::vector<ProcedureArgument> arguments = {
      {GIMP_PDB_INT32, "run-mode",
       "The run mode { RUN-INTERACTIVE (0), RUN-NONINTERACTIVE (1), RUN-WITH-LAST-VALS (2) }"},
      {GIMP_PDB_IMAGE, "image", "Input image"},
      {GIMP_PDB_DRAWABLE, "drawable", "Input drawable"},
  };
  for (const CatalogParameter& parameter : catalog.parameters)
    arguments.push_back(
        {argumentType(parameter), gimpArgumentName(parameter.name), describeArgument(catalog, parameter)});
  return arguments;
}

std::vector<ProcedureArgument> assignmentArguments() {
  // An empty catalogue leaves just the three leading arguments.
  std::vector<ProcedureArgument> arguments = filterArguments(ParameterCatalog{});
  arguments.push_back({GIMP_PDB_STRING, "assignments",
                       "NAME=VALUE assignments separated by \";\" or line breaks, such as "
                       "\"glue=screen;sun radius=40\"; the parameters not named keep their defaults"});
  return arguments;
}

// Expects arguments to point past the three leading ones, so that arguments[0] belongs to the
// first parameter. With five parameters and a count of 2, the last three keep their defaults;
// surplus arguments are ignored. On failure the descriptor has already been overwritten and should
// not be used.
bool descriptorFromArguments(const ParameterCatalog& catalog, const GimpParam* arguments, int count,
                             Descriptor& descriptor, std::string& error) {
  descriptor = catalog.defaults;
  for (int i = 0; i < count && size_t(i) < catalog.parameters.size(); ++i) {
    const CatalogParameter& parameter = catalog.parameters[size_t(i)];
    DescriptorValue value;
    if (!parseParameterValue(parameter, argumentText(parameter, arguments[i]), value, error)) {
      error.insert(0, gimpArgumentName(parameter.name) + ": ");
      return false;
    }
    putDescriptorValue(descriptor, value);
  }
  return true;
}

// For "glue=screen;sun radius=40" the separator is found at 11, so the first piece is characters 0
// to 10 and the next starts at 12 and runs to the end. The first assignment that fails stops the
// reading, with the descriptor already reset to the defaults.
bool descriptorFromAssignments(const ParameterCatalog& catalog, const std::string& assignments, Descriptor& descriptor,
                               std::string& error) {
  descriptor = catalog.defaults;
  size_t start = 0;
  // Equality is allowed because a trailing separator puts start at the size; substr then gives an
  // empty piece, which is skipped as blank. Empty text takes the same path and yields the
  // defaults.
  while (start <= assignments.size()) {
    const size_t end = assignments.find_first_of(";\n", start);
    std::string assignment = assignments.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Lines from Windows end in CR LF.
    if (!assignment.empty() && assignment.back() == '\r') assignment.pop_back();
    const bool blank = assignment.find_first_not_of(" \t\r") == std::string::npos;
    if (!blank && !applyAssignment(catalog, assignment, descriptor, error)) return false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

}  // namespace corvantix::hosts
