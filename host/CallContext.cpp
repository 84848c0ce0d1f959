#include "host/CallContext.h"

CallContext callContext{};
