#pragma once

#include "render/RenderHost.h"
#include "render/RenderRun.h"
#include "settings/SettingsRecord.h"

namespace corvantix {

struct ImageBuffer;

// Fills level 0 of the buffer with the source image of the filter area at full resolution,
// block by block through the host. Blocks are copied only when the buffer's pixel type matches
// the host depth; the host's request state is put back afterwards. False when the host failed.
bool readSourceIntoBuffer(ImageBuffer& buffer, SettingsRecord& settings, RenderRun& run, const RenderHost& host);

}  // namespace corvantix
