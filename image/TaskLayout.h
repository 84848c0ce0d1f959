#pragma once

#include <cstdint>

#include "image/Rect.h"

namespace corvantix {

constexpr int32_t kTaskTileSize = 128;

// How a job rectangle is cut into square tasks, numbered row by row from the top left.
struct TaskLayout {
  int32_t layoutWidth, layoutHeight;
  int32_t tilesAcross;
  int32_t taskCount;
  int32_t taskIndex;  // the task a copy of the layout describes
  Rect jobRect;       // in image coordinates
  Rect block;         // the task's block, relative to the job rectangle's top left
  int32_t tileSize;
};

TaskLayout makeTaskLayout(const Rect& jobRect);
// The layout with taskIndex and block set for task `index`.
TaskLayout layoutForTask(const TaskLayout& layout, int32_t index);

}  // namespace corvantix
