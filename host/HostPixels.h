#pragma once

#include "image/SampleDepth.h"

namespace corvantix {

// How the host stores a sample: decided from the image mode and the depth field.
DepthClass hostDepthClass();

}  // namespace corvantix
