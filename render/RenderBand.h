// The two halves of a render task, as the dispatcher calls them.
#pragma once

#include "image/Job.h"
#include "render/CompositePixel.h"
#include "render/RenderTables.h"
#include "settings/SettingsRecord.h"

// Read by workers and the calling thread alike; nothing in it changes during a dispatch.
struct RenderBandContext {
  const RenderTables* tables;
  const SettingsRecord* settings;
  CompositeSetup composite;
  ImageBuffer* target;  // buffer renders: source and output
};

// Worker thread: the sun's light for the job's block into its Scratch grid, conditioned for
// compositing (conditionLight), which needs no host pixels.
void renderBandBody(Job& job);
// Calling thread: every pixel of the block from the grid into the output, row by row.
void compositeRenderBand(Job& job);
