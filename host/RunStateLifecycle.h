#pragma once

namespace corvantix {

// The two host-kept blocks: the Parameters handle (settings record) and the Data handle (run state).

// Locks both handles into the call context; -30100 when one is missing, -108 when a lock fails.
void lockHandles();
// Creates whichever handle is missing, then locks both and resets the run state.
void ensureHandles();
void resetRunState();
// Empty in, out and mask rectangles: the host has nothing (more) to process.
void clearHostRects();
struct RunState;
// The scratch memory of Start: the work area and what it holds.
void freeWorkBuffers(RunState& run);
// Frees the run's memory (work buffers, thumbnail, preview copy); safe to call twice.
void freeRunMemory(RunState& run);
// Saves the memory-dot map and frees the run's memory; safe to call twice.
void releaseRunState();
// After a phase was cut short by an exception: frees the run's memory, writing no file, and
// leaves the host nothing to process.
void abandonRun() noexcept;
// Unlocks both handles on the way out of PluginMain.
void unlockHandles();

}  // namespace corvantix
