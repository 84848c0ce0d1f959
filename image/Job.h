// The records of one dispatch: what a caller hands to RunJobs, and the Job that
// carries one task from the calling thread to a worker and back.
#pragma once

#include <atomic>
#include <cstdint>

#include "image/JobServices.h"
#include "image/Rect.h"
#include "image/RenderMode.h"
#include "image/ScratchCell.h"
#include "image/TaskLayout.h"
#include "pluginapi/FilterRecord.h"

namespace corvantix {

struct BandPixels;
struct ImageBuffer;
struct Job;

enum JobKind : int32_t {
  kJobRenderBand = 2,       // render a block into its Scratch grid, then composite it
  kJobReduceLevel = -1000,  // compute a block of pyramid level L + 1 from level L
};

// Runs on the calling thread right after the block's host pixels were requested, before the
// worker starts: takes the host's view of the block and job-owned memory. False: out of memory.
using RenderBandPrepare = bool (*)(Job& job);
// Runs on a worker thread. Must not call the host. The copy hook reads the host's block through
// the view the calling thread took; the calling thread requests nothing until it ends.
using RenderBandWork = void (*)(Job& job);
// Runs on the calling thread once the block's host pixels were requested again
// (not in buffer renders): writes the finished rows into the host's output. Without it the
// block is not requested again.
using RenderBandComposite = void (*)(Job& job);
// Calling thread, when the job is freed: gives back what prepare took.
using RenderBandRelease = void (*)(Job& job);

// Copied by value into every Job.
struct JobParameters {
  Rect jobRect;  // the rectangle cut into tasks, in image (or level) coordinates
  // Pyramid reduction.
  ImageBuffer* buffer;
  int32_t sourceLevel;
  // Render band; the render driver fills these. Null hooks do nothing.
  RenderBandPrepare prepareBand;
  RenderBandWork copyInBand;  // the block's host pixels into job memory, before renderBand
  RenderBandWork renderBand;  // fills the Scratch grid and composites into job memory
  RenderBandComposite compositeBand;
  RenderBandRelease releaseBand;
  const void* renderContext;  // whatever the hooks need, read-only on workers
  // Render bands, as the settings have them when the dispatch starts: where the results go
  // (cancel is polled in final renders only), how blocks are asked of the host, and the passes
  // progress counts in (passNumber below 1: no reports).
  int32_t renderMode;  // a RenderMode
  HostSampling sampling;
  int32_t passCount, passNumber;
};

// A (block width + 2) x (block height + 2) grid: the block with a one-pixel margin.
struct ScratchGrid {
  ScratchCell* cells;
  PiBufferId hostBuffer;  // null when the cells came from the heap
  int32_t columns, rows;
};

// Who copies a task's block from the host: whoever runs the job, when it starts before the
// calling thread needs the host again; otherwise the calling thread, which then cannot wait for
// a worker that has not even been scheduled yet.
enum BlockCopy : int32_t { kCopyOpen, kCopyByRunner, kCopyByCaller, kCopyDone };

struct Job {
  JobKind kind;
  std::atomic<int32_t> blockCopy;  // a BlockCopy
  PiResult copyOutcome;            // of the copy, whoever made it; read after blockCopy says done
  PiResult outcome;                // of the task, set before it is handed back
  TaskLayout layout;               // taskIndex and block set for this task
  ScratchGrid grid;                // render bands only
  BandPixels* pixels;              // render bands: the block's host pixels as the job's own copy
  JobParameters parameters;
  Job* nextFinished;  // the queue's list of finished jobs
};

// The cell of block position (x, y), x and y from -1 to the block's width or height.
inline ScratchCell& scratchCell(const ScratchGrid& grid, int32_t x, int32_t y) {
  return grid.cells[(y + 1) * grid.columns + (x + 1)];
}

// The task's block in the coordinates of the job rectangle's owner.
inline Rect jobImageBlock(const Job& job) {
  const Rect& b = job.layout.block;
  const Rect& origin = job.layout.jobRect;
  return Rect{b.top + origin.top, b.left + origin.left, b.bottom + origin.top, b.right + origin.left};
}

}  // namespace corvantix
