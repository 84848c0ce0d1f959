// The main dialog: the modal window in which the user tunes the settings over a live preview.
#pragma once

#include <cstdint>

#include "dialog/ControlTable.h"
#include "pluginapi/FilterRecord.h"
#include "render/RenderHost.h"
#include "render/RenderRun.h"
#include "settings/RandomSettings.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsHistory.h"
#include "settings/SettingsRecord.h"

namespace corvantix::ui {
struct Dialog;
}

namespace corvantix::dialog {

// The dialog's part of the run state.
struct DialogRunState {
  ui::Dialog* window;    // while the dialog exists
  int32_t dialogResult;  // 0 while it runs, 1 after OK, 2 after Cancel
  int32_t fitZoom;
  int32_t boxWidth, boxHeight;  // the preview box, no larger than the filter area
  int32_t controlEnabled[kControlIdCount];
  uint8_t ctrlClick, rightClick;
  SettingsRecord cancelBackup;  // the preset subset as the dialog opened
};

// What the dialog edits and renders with; every pointer stays valid while it runs.
struct MainDialogRun {
  SettingsRecord* settings;
  RenderRun* render;
  RenderWork* work;
  UndoRing* undo;
  DialogRunState* state;
  uint8_t* dialogOpen;
  ThumbnailTarget thumbnail;  // the run's Thumbnail buffer, for settings files and memory dots
  ImageBuffer* dotPreview;    // the memory dot under the pointer, 88 x 88 when it holds one
  MemoryDotMap* memoryDots;   // which dots are kept, saved with them
};

// The host's part: its services and the image the dialog works on.
struct MainDialogHost {
  RenderHost services;
  PiDisplayPixelsProc displayPixels;  // null: the host shows no pixels
  PiColorServicesProc colorServices;  // null: the window layer's colour dialog
  int16_t imageMode;
  bool hasAdvanceState;
  bool samplingSupport;  // the host delivers reduced input
  ui::Dialog* owner;     // the host's window, or null
  // The host application's platform window (an X11 window id), or 0: the dialog stays above it.
  uintptr_t hostWindow;
  void (*showAboutBox)();
  RandomGenerator* random;  // the process's generator, for Dice and Ecce
  // Replaces the preview pixels by the source of the preview rectangle, without the sun.
  void (*copySourceProxy)();
};

// Runs the dialog modally; true only when it was closed with OK. False at once without a display.
bool RunMainDialog(const MainDialogRun& run, const MainDialogHost& host);

}  // namespace corvantix::dialog
