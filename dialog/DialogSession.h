// What the main dialog's parts share while it runs: the per-control state, the run and host it
// was opened with, and its window. One session lives for one dialog run, on RunMainDialog's
// stack, and every handler is handed it.
#pragma once

#include <array>
#include <cstdint>

#include "dialog/MainDialog.h"
#include "platform/ui/Dialog.h"
#include "resources/ControlIds.h"
#include "settings/SettingsHistory.h"

namespace corvantix::dialog {

struct ControlState {
  int32_t value = 0;  // slider position, check state, 1-based combo selection
  int32_t minValue = 0, maxValue = 100;
  uint16_t color[3] = {};  // 8-bit channels in the high byte
  float vector[3] = {};
};

enum class CursorMode : int32_t { arrow = 0, closedHand = 2, pointingHand = 3, wait = 4 };

enum class DotState : int16_t { empty = 0, filled = 1, current = 2 };

struct MemoryDotDisplay {
  std::array<DotState, kMemoryDotCount> states{};
  int32_t shown = -1;    // the dot whose thumbnail the dot preview shows, -1 none
  int32_t hovered = -1;  // the last dot whose thumbnail hovering loaded, -1 none
};

struct TooltipRegistry {
  std::array<bool, kControlIdCount> present{};  // which ids the dialog has a window for
  int32_t underPointer = -1;                    // at the last relay
};

struct DialogSession {
  MainDialogRun run{};
  MainDialogHost host{};
  ui::Dialog* dialog = nullptr;
  std::array<ControlState, kControlIdCount> controls{};
  CursorMode cursorMode = CursorMode::arrow;
  MemoryDotDisplay dots;
  TooltipRegistry tooltips;
  bool folderRefreshRunning = false;  // OK and Cancel then do nothing
};

constexpr int32_t kValueFieldTimer = 8064;
constexpr int32_t kValueFieldDelayMs = 1000;
// How often the open dialog asks the host whether the user wants the run cancelled (a terminal's
// Ctrl-C reaches the command-line host, not the dialog).
constexpr int32_t kHostAbortTimer = 8065;
constexpr int32_t kHostAbortPollMs = 100;
constexpr int32_t kFaceBitmap = 239;

// The session of a main dialog window, handed to it as its creation parameter.
DialogSession& SessionOf(const ui::Dialog& dialog);

inline SettingsRecord& settings(DialogSession& session) { return *session.run.settings; }
inline DialogRunState& runState(DialogSession& session) { return *session.run.state; }
inline ControlState& stateOf(DialogSession& session, int32_t id) { return session.controls[size_t(id)]; }
inline bool validId(int32_t id) { return id >= 0 && id < kControlIdCount; }
inline bool enabled(DialogSession& session, int32_t id) {
  return validId(id) && runState(session).controlEnabled[id] != 0;
}

// The rectangle a control is drawn into and hit-tested by: its window rectangle.
ui::Rect drawingRect(DialogSession& session, int32_t id);

void stopValueFieldTimer(DialogSession& session);
void applyCursorMode(DialogSession& session, CursorMode mode);

}  // namespace corvantix::dialog
