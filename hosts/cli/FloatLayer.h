// A float render made a layer, as the 8 and 16-bit renders are.
#pragma once

#include "hosts/engine/Engine.h"
#include "hosts/parameters/ParameterCatalog.h"

namespace corvantix::hosts {

// The filter gives a float picture the light itself, opaque. The layer takes its opacity from
// glue "composite" over a transparent 16-bit picture of the same light (a second run), and its
// colour from the light: beyond white where the layer is opaque, within white where it is
// not, so that no colour exceeds its coverage once premultiplied. Replaces the document with
// the layer; the filter's recorded parameters stay those of the first run. Returns the second
// run's result.
PiResult makeFloatLayer(Engine& engine, const ParameterCatalog& catalog);

}  // namespace corvantix::hosts
