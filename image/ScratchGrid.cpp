#include "image/ScratchGrid.h"

#include <cstdlib>

namespace corvantix {

bool allocateScratchGrid(ScratchGrid& grid, int32_t blockWidth, int32_t blockHeight, const JobServices& host) {
  grid = ScratchGrid{nullptr, nullptr, blockWidth + 2, blockHeight + 2};
  const size_t bytes = size_t(grid.columns) * size_t(grid.rows) * sizeof(ScratchCell);
  if (host.allocateBuffer && bytes <= size_t(INT32_MAX)) {
    PiBufferId id = nullptr;
    // Host memory comes uncleared and stays so: renderBlock writes every cell compositing
    // reads, and clearing a grid per task cost the calling thread a tenth of a render.
    if (void* memory = host.allocateBuffer(int32_t(bytes), &id)) {
      grid.cells = static_cast<ScratchCell*>(memory);
      grid.hostBuffer = id;
      return true;
    }
  }
  grid.cells = static_cast<ScratchCell*>(std::calloc(1, bytes));
  return grid.cells != nullptr;
}

void freeScratchGrid(ScratchGrid& grid, const JobServices& host) {
  if (grid.hostBuffer && host.freeBuffer)
    host.freeBuffer(grid.hostBuffer);
  else if (!grid.hostBuffer)
    std::free(grid.cells);
  grid.cells = nullptr;
  grid.hostBuffer = nullptr;
}

}  // namespace corvantix
