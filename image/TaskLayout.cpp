/*
 * Cuts a job rectangle into square tiles and describes them one at a time. makeTaskLayout works
 * out the grid once; layoutForTask then copies it and fills in one task's index and block, leaving
 * the shared layout untouched.
 */
#include "image/TaskLayout.h"

#include <algorithm>

#include "image/RectHelpers.h"

namespace corvantix {

TaskLayout makeTaskLayout(const Rect& jobRect) {
  TaskLayout layout{};
  layout.jobRect = jobRect;
  layout.tileSize = kTaskTileSize;
  // An empty rectangle leaves taskCount and tilesAcross at 0, so no index is valid for
  // layoutForTask, which divides by tilesAcross.
  if (isEmptyRect(jobRect)) return layout;
  layout.layoutWidth = rectWidth(jobRect);
  layout.layoutHeight = rectHeight(jobRect);
  // Rounds up, so a width of 300 gives (300 + 127) / 128 = 3 tiles.
  layout.tilesAcross = (layout.layoutWidth + kTaskTileSize - 1) / kTaskTileSize;
  layout.taskCount = (layout.layoutHeight + kTaskTileSize - 1) / kTaskTileSize * layout.tilesAcross;
  return layout;
}

TaskLayout layoutForTask(const TaskLayout& layout, int32_t index) {
  TaskLayout task = layout;
  task.taskIndex = index;
  const int32_t top = kTaskTileSize * (index / layout.tilesAcross);
  const int32_t left = kTaskTileSize * (index % layout.tilesAcross);
  // Tiles at the right and bottom edges are cut short: at width 300, task 2 covers columns 256 to
  // 300, the end excluded.
  task.block = Rect{top, left, std::min(top + kTaskTileSize, layout.layoutHeight),
                    std::min(left + kTaskTileSize, layout.layoutWidth)};
  return task;
}

}  // namespace corvantix
