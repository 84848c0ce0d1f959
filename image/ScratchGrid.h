#pragma once

#include "image/Job.h"
#include "image/JobServices.h"

namespace corvantix {

// Cells for a block of the given size, cleared: from the host's buffer services, or from
// the heap when they are missing or refuse. False when neither has the memory.
bool allocateScratchGrid(ScratchGrid& grid, int32_t blockWidth, int32_t blockHeight, const JobServices& host);
// Returns the cells the way they were obtained; harmless on an empty grid.
void freeScratchGrid(ScratchGrid& grid, const JobServices& host);

}  // namespace corvantix
