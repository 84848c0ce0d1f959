// Whether GIMP lets a plug-in change a drawable's pixels, asked before any work is done.
#pragma once

#include <libgimp/gimp.h>

#include <string>

namespace corvantix::hosts {

// Empty when the drawable's pixels may be written; otherwise why not, in GIMP's own words (a
// group layer, or contents locked on the item or on a group it sits in).
std::string whyNotModifiable(gint32 drawable);

}  // namespace corvantix::hosts
