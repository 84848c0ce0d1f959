#pragma once

#include "image/Rect.h"
#include "image/ScratchCell.h"
#include "render/RenderTables.h"
#include "settings/SettingsRecord.h"

namespace corvantix {

// The body of a render task (worker thread): the light of the sun alone for every pixel of
// block, whose coordinates are relative to the render rectangle's top-left corner. Writes only
// grid, which has (width + 2) × (height + 2) cells; the pixel (x, y) goes to the cell at
// (x - left + 1, y - top + 1) and the one-cell margin is left as it is. Reads tables and
// settings only. When the lens storage is missing every pixel gets no light and rimWeight 4.
void renderBlock(const RenderTables& tables, const SettingsRecord& settings, const Rect& block, ScratchCell* grid);

}  // namespace corvantix
