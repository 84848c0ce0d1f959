/*
 * Supplies the render tests with settings, prepared tables and rendered cells. Settings start at
 * defaultSettings, preparedTables feeds them with a RenderInput through prepareRender, and
 * renderCells or renderPixelAt then reads the resulting tables. The tables live on the heap behind
 * TablesPtr, which also gives back the storage they hold.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "image/Rect.h"
#include "image/ScratchCell.h"
#include "render/RenderBlock.h"
#include "render/RenderTables.h"
#include "settings/SettingsDefaults.h"

namespace corvantix {

// The release has to come first, because it reads the record that delete then frees.
struct TablesDeleter {
  void operator()(RenderTables* tables) const {
    releaseRenderTables(*tables);
    delete tables;
  }
};
using TablesPtr = std::unique_ptr<RenderTables, TablesDeleter>;

inline TablesPtr newTables() { return TablesPtr(new RenderTables{}); }

inline SettingsRecord defaultSettings() {
  SettingsRecord settings{};
  prepareSettings(settings);
  return settings;
}

inline RenderInput imageInput(int32_t width, int32_t height, int32_t depthBits = 16, int32_t zoom = 1) {
  return RenderInput{width, height, width, zoom, depthBits};
}

inline TablesPtr preparedTables(const SettingsRecord& settings, const RenderInput& input) {
  TablesPtr tables = newTables();
  // EXPECT rather than ASSERT, which would need a void function; the tables are returned even
  // after a failure.
  EXPECT_EQ(prepareRender(*tables, settings, input), kResultOk);
  return tables;
}

// Renders one block and returns its cells without the margin, row by row.
inline std::vector<ScratchCell> renderCells(const RenderTables& tables, const SettingsRecord& settings,
                                            const Rect& block) {
  const int32_t width = block.right - block.left, height = block.bottom - block.top;
  // One margin cell on each side: an 8 by 8 block needs 10 × 10 cells, and its first pixel sits at
  // index 11.
  std::vector<ScratchCell> grid(static_cast<size_t>((width + 2) * (height + 2)));
  renderBlock(tables, settings, block, grid.data());
  std::vector<ScratchCell> cells;
  for (int32_t row = 0; row < height; ++row) {
    for (int32_t column = 0; column < width; ++column) cells.push_back(grid[(row + 1) * (width + 2) + column + 1]);
  }
  return cells;
}

inline ScratchCell renderPixelAt(const RenderTables& tables, const SettingsRecord& settings, int32_t x, int32_t y) {
  return renderCells(tables, settings, Rect{y, x, y + 1, x + 1})[0];
}

inline SettingsRecord darkSettings() {
  SettingsRecord settings = defaultSettings();
  settings.spikeCount = 0;
  settings.flareCount = 0;
  settings.haloBrightness = 50;
  settings.bowBrightness = 0;
  settings.masterBrightness = 25;
  return settings;
}

}  // namespace corvantix
