// The descriptor of the filter's last finished run in this GIMP session, kept by GIMP as the
// text of an action file, for Filters > Repeat and as the dialog's starting point.
#pragma once

#include <string>

#include "hosts/parameters/ParameterCatalog.h"

namespace corvantix::hosts {

// Over the defaults; the defaults alone when nothing is kept or what is kept no longer reads
// (the filter's parameters changed since). Kept under a name of their own for each kind of
// result, so a new layer's glue does not become the next in-place run's.
Descriptor lastValues(const ParameterCatalog& catalog, const char* keptAs);
void keepLastValues(const ParameterCatalog& catalog, const Descriptor& recorded, const char* keptAs);

}  // namespace corvantix::hosts
