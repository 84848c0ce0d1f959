#pragma once

#include "render/PixelFrame.h"
#include "render/RenderTables.h"

// Diffraction rays through the centre, coloured by distance through spikeColour.
// For n >= rsun when at least one spike is set.
Light spikeLight(const RenderTables& tables, const RenderFrame& frame, const PixelPosition& pixel);
