// Pictures brought down to 8 bits a sample, for files that hold no more.
#pragma once

#include "hosts/engine/Engine.h"

namespace corvantix::hosts {

// The same picture at 8 bits: 16-bit samples scaled from 0..32768, float samples clamped to
// 0..1, both rounded to nearest; transparency and colour profile kept.
EngineDocument reducedTo8Bits(const EngineDocument& document);

}  // namespace corvantix::hosts
