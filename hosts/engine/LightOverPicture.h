// The plug-in gives a 32-bit picture the light alone, for the user to composite. The command
// line adds it to the picture instead: the light is linear, so adding it is how light combines.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/engine/Engine.h"

namespace corvantix::hosts {

// Whether a run over this document replaces the picture by the light unless the host adds it.
bool lightReplacesPicture(const EngineDocument& document);

// The picture as it is before the filter runs; `lit` is then the filter's result over it. Where
// the mask left the picture partly, the filter mixed it in already; the picture's alpha stays.
void addPictureUnderLight(EngineDocument& lit, const std::vector<uint8_t>& picture);

}  // namespace corvantix::hosts
