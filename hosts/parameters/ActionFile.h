// Action files: the parameters of one run of the filter as JSON, written by --record and
// replayed by --action; the GIMP bridge keeps the same text for Filters > Repeat. The format is
// described in README.md ("Action files").
#pragma once

#include <string>

#include "hosts/parameters/ParameterCatalog.h"

namespace corvantix::hosts {

// The recorded descriptor as the text of an action file.
std::string actionFileText(const ParameterCatalog& catalog, const Descriptor& recorded);

enum class ActionReadResult { read, unreadable, malformed };

// Puts the file's values into the descriptor, each over the value it held. Errors start with
// the file's path and, for a malformed file, the line: "sun.json:12: ...".
ActionReadResult readActionFile(const std::string& path, const ParameterCatalog& catalog, Descriptor& descriptor,
                                std::string& error);
// The same for the text of an action file kept elsewhere; `origin` stands for the path in errors.
bool readActionText(const std::string& text, const std::string& origin, const ParameterCatalog& catalog,
                    Descriptor& descriptor, std::string& error);

}  // namespace corvantix::hosts
