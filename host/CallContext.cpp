#include "host/CallContext.h"

namespace corvantix {

CallContext callContext{};

}  // namespace corvantix
