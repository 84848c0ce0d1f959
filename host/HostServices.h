#pragma once

#include "render/RenderHost.h"

namespace corvantix {

// The services of the current call's host, as renders and exports take them.
RenderHost hostServices();

}  // namespace corvantix
