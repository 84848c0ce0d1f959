/*
 * Defines the one generator the process shares, value-initialised until Prepare seeds it.
 */
#include "host/ProcessRandom.h"

namespace corvantix {

RandomGenerator processRandom{};

}  // namespace corvantix
