#pragma once

#include "settings/RandomSettings.h"

namespace corvantix {

// The process's random generator: seeded from the clock at every Prepare, drawn by random settings.
extern RandomGenerator processRandom;

}  // namespace corvantix
