// The filter's parameters as GIMP procedure arguments: one per terminology parameter after the
// run mode, the image and the drawable, and the assignment text of the second procedure.
#pragma once

#include <libgimp/gimp.h>

#include <string>
#include <vector>

#include "hosts/parameters/ParameterCatalog.h"

namespace corvantix::hosts {

// Run mode, image and drawable: the arguments every filter procedure starts with.
constexpr int kLeadingArguments = 3;

struct ProcedureArgument {
  GimpPDBArgType type = GIMP_PDB_INT32;
  std::string name, description;
};

// "sun cold/hot" as GIMP names arguments: "sun-cold-hot".
std::string gimpArgumentName(const std::string& parameterName);

// The leading three, then one per parameter in terminology order: integers and booleans as
// INT32, floats as FLOAT, enumerations as STRING (name or code). Each description gives what
// the parameter takes and its default.
std::vector<ProcedureArgument> filterArguments(const ParameterCatalog& catalog);
// The leading three, then the assignments.
std::vector<ProcedureArgument> assignmentArguments();

// The arguments after the leading three, over the defaults. False and a message naming the
// argument when one is not a value its parameter takes.
bool descriptorFromArguments(const ParameterCatalog& catalog, const GimpParam* arguments, int count,
                             Descriptor& descriptor, std::string& error);

// NAME=VALUE assignments as the command line's --set takes them, separated by ";" or line
// breaks, each over the defaults and the ones before; blank ones are skipped.
bool descriptorFromAssignments(const ParameterCatalog& catalog, const std::string& assignments, Descriptor& descriptor,
                               std::string& error);

}  // namespace corvantix::hosts
