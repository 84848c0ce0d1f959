/*
 * Carries out the host's Start call: locks the two host-kept blocks, allocates the run's scratch
 * memory, loads the settings, shows the dialog when asked and renders the final result. Failures
 * travel through the host's result slot, which is read once before the dialog and once after the
 * render. From the first of these checks on, a refused, cancelled or failed run releases its state
 * before returning.
 */
#include "dialog/MainDialog.h"
#include "dialog/MessageDialog.h"
#include "host/CallContext.h"
#include "host/FilterPhases.h"
#include "host/HostServices.h"
#include "host/ProcessRandom.h"
#include "host/RunState.h"
#include "host/RunStateLifecycle.h"
#include "host/ScriptingParameters.h"
#include "host/SourceProxy.h"
#include "image/Dispatcher.h"
#include "platform/ProcessorCount.h"
#include "render/RenderSun.h"
#include "settings/SettingsHistory.h"
#include "settings/SettingsRecord.h"

namespace corvantix {

namespace {

constexpr int32_t kThumbnailSize = 128;
constexpr int32_t kDotPreviewSize = 100;

// On false the work area may already be held with only its dot preview missing, so the caller has
// to free whatever was obtained.
bool allocateWorkBuffers(RunState& run) {
  run.workArea = allocateHostBlock(int32_t(sizeof(WorkArea)), WhenHostRefuses::fail, HostContents::zeroed);
  WorkArea* work = workAreaOf(run);
  if (!work) return false;
  work->dotPreview = newImageBuffer(kDotPreviewSize, kDotPreviewSize, kPixelRGBA8);
  return work->dotPreview != nullptr;
}

void startRun(RunState& run, SettingsRecord& settings) {
  // The record lives in zeroed host memory: without its resampling weights every copy out of it is black.
  if (!hasTiles(run.thumbnail)) initImageBuffer(run.thumbnail);
  createImageBuffer(run.thumbnail, kThumbnailSize, kThumbnailSize, kPixelRGBA8);
  resetDispatcher(processorCount());
  if (!hostHasDescriptor()) loadCachedSettings(settings, thumbnailTargetOf(run));
  // Cleared after the cached settings are loaded, so that folders stored with them do not carry
  // over into this run.
  settings.settingsFolder[0] = settings.exportFolder[0] = settings.sourceFolder[0] = '\0';
  run.loadedThumbnailWidth = run.loadedThumbnailHeight = 0;
  // The work area can be missing here, because runStart comes this way even after a failed
  // allocation.
  if (WorkArea* work = workAreaOf(run)) resetUndoRing(work->undo);
  loadMemoryDotMap(run.memoryDotMap);
  settings.exportKind = 3;
}

bool runMainDialog(RunState& run, SettingsRecord& settings, WorkArea& work) {
  const FilterRecord& record = *filterRecord();
  dialog::MainDialogHost host{};
  host.services = hostServices();
  host.displayPixels = record.displayPixels;
  host.colorServices = record.colorServices;
  host.imageMode = record.imageMode;
  host.hasAdvanceState = record.advanceState != nullptr;
  host.samplingSupport = record.samplingSupport != kPiSamplingNone;
  // The host's platform window is none of the layer's windows: the dialog runs without an owner,
  // kept above the host's window.
  host.owner = nullptr;
  host.hostWindow = reinterpret_cast<uintptr_t>(record.platformData);
  host.showAboutBox = runAbout;
  host.random = &processRandom;
  host.copySourceProxy = copySourceProxy;
  const dialog::MainDialogRun dialogRun{&settings,        &run.render,     &work.render,           &work.undo,
                                        &run.dialog,      &run.dialogOpen, thumbnailTargetOf(run), work.dotPreview,
                                        &run.memoryDotMap};
  return dialog::RunMainDialog(dialogRun, host);
}

// Runs the main dialog when asked; a run without the dialog proceeds as if it was accepted.
bool dialogAccepted(RunState& run, SettingsRecord& settings) {
  if (!run.showDialog) return true;
  WorkArea* work = workAreaOf(run);
  if (!work) return false;
  // startRun has emptied the ring, so the settings as they stood before the dialog become its
  // first entry.
  pushUndo(work->undo, settings, true);
  const bool accepted = runMainDialog(run, settings, *work);
  run.firstStart = 0;
  return accepted;
}

}  // namespace

void runStart() {
  lockHandles();
  if (!callContext.settings || !callContext.runState) return;
  FilterRecord& record = *filterRecord();
  SettingsRecord& settings = *callContext.settings;
  RunState& run = *callContext.runState;

  settings.previewEnabled = record.advanceState && record.displayPixels;
  if (!allocateWorkBuffers(run)) {
    freeWorkBuffers(run);
    setResult(kPiFailedReported);
    clearHostRects();
  }
  startRun(run, settings);

  if (!record.advanceState) {
    dialog::showMessageDialog("REFUSAL2");
    setResult(kPiRefusedReported);
  }
  // This may overwrite an earlier result: after a failed allocation a multichannel image still
  // ends as refused. The single check below covers the allocation, the missing advanceState and
  // the image mode together.
  if (record.imageMode == kPiModeMultichannel) setResult(kPiRefusedReported);
  if (currentResult() != kPiNoError) {
    releaseRunState();
    clearHostRects();
    return;
  }

  // Has to come before the dialog: it can replace the settings the dialog edits and the showDialog
  // flag that dialogAccepted tests.
  readScriptingParameters();
  const bool accepted = dialogAccepted(run, settings);
  run.showDialog = 0;
  if (!accepted) {
    setResult(kPiUserCancelled);
    releaseRunState();
    return;
  }
  if (WorkArea* work = workAreaOf(run)) renderSun(kRenderFinal, settings, run.render, work->render, hostServices());
  // Saved before the result is looked at, so accepted settings are kept even when the render
  // reported a failure.
  saveCachedSettings(settings);
  // A host calls no Finish after a failed Start, so the run's memory goes now.
  if (currentResult() != kPiNoError) releaseRunState();
}

}  // namespace corvantix
