/*
 * Keeps the memory dots' states, keep flags, pictures and preview in step. A dot's state (empty,
 * filled or current) lives in the session, while its keep flag lives in the memory dot map, which
 * is saved on each change. A click is looked up in a table by the dot's state and the kind of
 * press, and the action found stores, recalls, demotes or clears the dot. DrawDot reads state and
 * flag afresh, so both must be set before it is called.
 */
#include "dialog/MemoryDots.h"

#include <cstdio>

#include "dialog/CustomControls.h"
#include "dialog/DialogSession.h"
#include "dialog/PreviewThumbnail.h"
#include "dialog/ValueTransfer.h"
#include "platform/ui/Drawing.h"
#include "resources/ResourcePictures.h"
#include "settings/SettingsDefaults.h"

namespace corvantix::dialog {

namespace {

struct DotImageRow {
  DotState state;
  int32_t kept;  // -1: either
  int32_t normal, pressed;
};

// The first row that fits wins: a filled dot that is not kept, with the button held over it,
// passes the kept row and gets 214 from the next one.
constexpr DotImageRow kDotImages[] = {
    {DotState::empty, -1, 203, 210},   // white circle, grey when pressed
    {DotState::filled, 1, 215, 216},   // blue-grey circle
    {DotState::filled, 0, 213, 214},   // blue-grey square
    {DotState::current, 1, 208, 212},  // orange circle, brown when pressed
    {DotState::current, 0, 202, 211},  // orange square
};

enum class DotPress { left, ctrlLeft, right };
enum class DotAction { storeKept, storeTemporary, recall, makeTemporary, clear };

struct DotCommandRow {
  bool full;  // filled or current before the click
  DotPress press;
  DotAction action;
};

// Two fill states times three presses make six rows, one for each case. An empty dot takes a right
// click like a plain left one.
constexpr DotCommandRow kDotCommands[] = {
    {false, DotPress::left, DotAction::storeKept},        {false, DotPress::ctrlLeft, DotAction::storeTemporary},
    {false, DotPress::right, DotAction::storeKept},       {true, DotPress::left, DotAction::recall},
    {true, DotPress::ctrlLeft, DotAction::makeTemporary}, {true, DotPress::right, DotAction::clear},
};

int32_t dotId(int32_t index) { return kFirstMemoryDotId + index; }
int32_t& keepFlag(DialogSession& session, int32_t index) { return session.run.memoryDots->kept[index]; }

void setKeepFlag(DialogSession& session, int32_t index, int32_t kept) {
  // An unchanged flag returns early, which saves writing the map again.
  if (keepFlag(session, index) == kept) return;
  keepFlag(session, index) = kept;
  saveMemoryDotMap(*session.run.memoryDots);
}

DotPress pressOfClick(DialogSession& session) {
  // The right button is asked first, so it decides whatever the Ctrl flag says.
  if (runState(session).rightClick) return DotPress::right;
  return runState(session).ctrlClick ? DotPress::ctrlLeft : DotPress::left;
}

// The dot becomes the one whose settings are on screen; no other stays so.
void makeCurrent(DialogSession& session, int32_t index) {
  // The old current dot is set to filled before it is redrawn, because DrawDot picks the picture
  // from the state. If that dot is `index` itself, it is drawn as filled and then as current
  // again.
  for (int32_t i = 0; i < kMemoryDotCount; ++i) {
    if (session.dots.states[i] != DotState::current) continue;
    session.dots.states[i] = DotState::filled;
    DrawDot(session, dotId(i));
  }
  session.dots.states[index] = DotState::current;
  DrawDot(session, dotId(index));
}

}  // namespace

int32_t DotImage(DotState state, bool kept, bool pressed) {
  for (const DotImageRow& row : kDotImages)
    if (row.state == state && (row.kept < 0 || row.kept == int32_t(kept))) return pressed ? row.pressed : row.normal;
  return -1;
}

void DrawDot(DialogSession& session, int32_t id) {
  const int32_t index = id - kFirstMemoryDotId;
  const bool pressed = (stateOf(session, id).value & kDotPressedFlag) != 0;
  // Only a keep flag of exactly 1 gives the circle.
  const int32_t image = DotImage(session.dots.states[index], keepFlag(session, index) == 1, pressed);
  const ui::Rect rect = drawingRect(session, id);
  ui::DeviceContext dc = ui::drawingContext(*session.dialog);
  ui::drawPicture(dc, {rect.left, rect.top + 2}, resourceBitmap(image));
}

// Only recall puts other settings on screen, so it is the only action that returns true.
bool OnDotCommand(DialogSession& session, int32_t index) {
  const bool full = session.dots.states[index] != DotState::empty;
  const DotPress press = pressOfClick(session);
  for (const DotCommandRow& row : kDotCommands) {
    if (row.full != full || row.press != press) continue;
    switch (row.action) {
      case DotAction::storeKept:
        // The flag is set before the store, whose redraw already needs it to choose between circle
        // and square.
        setKeepFlag(session, index, 1);
        StoreDot(session, index);
        return false;
      case DotAction::storeTemporary:
        setKeepFlag(session, index, 0);
        StoreDot(session, index);
        return false;
      case DotAction::recall: RecallDot(session, index); return true;
      case DotAction::makeTemporary:
        setKeepFlag(session, index, 0);
        DrawDot(session, dotId(index));
        return false;
      case DotAction::clear: ClearDot(session, index); return false;
    }
  }
  return false;
}

void StoreDot(DialogSession& session, int32_t index) {
  // Made first, because the save below writes the thumbnail buffer along with the settings.
  MakePreviewThumbnail(session);
  if (session.run.thumbnail.buffer) saveMemoryDot(index, settings(session), *session.run.thumbnail.buffer);
  makeCurrent(session, index);
  ShowDotThumbnail(session, index);
  // Marks the dot as hovered, so HoverDots does not show the same thumbnail again while the
  // pointer rests on it.
  session.dots.shown = session.dots.hovered = index;
}

void RecallDot(DialogSession& session, int32_t index) {
  char name[16];
  // Names count from 1: index 4 becomes "dot 5". The longest, "dot 25", fits the array easily.
  std::snprintf(name, sizeof name, "dot %d", index + 1);
  setSettingsText(settings(session).settingsName, name);
  loadMemoryDot(index, settings(session), session.run.thumbnail);
  makeCurrent(session, index);
  SettingsToControls(session);
  DrawStatusLine(session);
}

void ClearDot(DialogSession& session, int32_t index) {
  session.dots.states[index] = DotState::empty;
  // With the flag at 0 the dot is not marked as filled at the next dialog start, and the automatic
  // store may take it.
  setKeepFlag(session, index, 0);
  DrawDot(session, dotId(index));
  ClearDotPreview(session);
  // No dot has index -1, so the next filled dot under the pointer shows its thumbnail again.
  session.dots.shown = session.dots.hovered = -1;
}

void TrackDotPress(DialogSession& session, int32_t id, ui::Point mouse) {
  SettingsRecord& s = settings(session);
  s.mouseX = int16_t(mouse.x);
  s.mouseY = int16_t(mouse.y);
  ControlState& state = stateOf(session, id);
  // Only the pressed bit is cleared and perhaps set again; the other bits of the value stay. The
  // dot thus looks released while the pointer is dragged off it and pressed again when it comes
  // back.
  state.value &= ~kDotPressedFlag;
  if (ui::contains(drawingRect(session, id), mouse)) state.value |= kDotPressedFlag;
  // Compares with the position of the previous call, kept in the settings record, so a repeated
  // message at the same point draws nothing.
  if (s.mouseX != s.lastMouseX || s.mouseY != s.lastMouseY) DrawDot(session, id);
  s.lastMouseX = s.mouseX;
  s.lastMouseY = s.mouseY;
}

// Leaving the ring changes nothing: the last thumbnail stays.
void HoverDots(DialogSession& session, ui::Point mouse) {
  for (int32_t index = 0; index < kMemoryDotCount; ++index) {
    if (!ui::contains(drawingRect(session, dotId(index)), mouse)) continue;
    if (session.dots.states[index] == DotState::empty) {
      ClearDotPreview(session);
      session.dots.shown = session.dots.hovered = -1;
    } else if (index != session.dots.hovered) {
      ShowDotThumbnail(session, index);
      session.dots.shown = session.dots.hovered = index;
    }
  }
}

void ResetDotDisplay(DialogSession& session) {
  for (DotState& state : session.dots.states) state = DotState::empty;
  session.dots.shown = session.dots.hovered = -1;
  ClearDotPreview(session);
}

// Relies on ResetDotDisplay having emptied the states: dots without the keep flag are drawn here
// as empty ones, whatever they held before.
void MarkKeptDots(DialogSession& session) {
  for (int32_t index = 0; index < kMemoryDotCount; ++index) {
    if (keepFlag(session, index) == 1) session.dots.states[index] = DotState::filled;
    DrawDot(session, dotId(index));
  }
}

void AutoStoreIncoming(DialogSession& session) {
  for (int32_t index = 0; index < kMemoryDotCount; ++index) {
    // Takes the first dot that is not kept: with flags 1, 1, 0 that is index 2. StoreDot leaves
    // the flag at 0, so the same dot is taken next time unless the user keeps it. When all are
    // kept, nothing is stored.
    if (keepFlag(session, index) != 0) continue;
    StoreDot(session, index);
    return;
  }
}

}  // namespace corvantix::dialog
