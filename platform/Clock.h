#pragma once

namespace corvantix {

// Elapsed real time in seconds from a fixed origin; never goes backwards.
double clockSeconds();

}  // namespace corvantix
