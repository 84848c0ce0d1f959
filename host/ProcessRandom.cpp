#include "host/ProcessRandom.h"

RandomGenerator processRandom{};
