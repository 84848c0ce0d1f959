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

constexpr DotCommandRow kDotCommands[] = {
    {false, DotPress::left, DotAction::storeKept},        {false, DotPress::ctrlLeft, DotAction::storeTemporary},
    {false, DotPress::right, DotAction::storeKept},       {true, DotPress::left, DotAction::recall},
    {true, DotPress::ctrlLeft, DotAction::makeTemporary}, {true, DotPress::right, DotAction::clear},
};

int32_t dotId(int32_t index) { return kFirstMemoryDotId + index; }
int32_t& keepFlag(int32_t index) { return session.run.memoryDots->kept[index]; }

void setKeepFlag(int32_t index, int32_t kept) {
  if (keepFlag(index) == kept) return;
  keepFlag(index) = kept;
  saveMemoryDotMap(*session.run.memoryDots);
}

DotPress pressOfClick() {
  if (runState().rightClick) return DotPress::right;
  return runState().ctrlClick ? DotPress::ctrlLeft : DotPress::left;
}

// The dot becomes the one whose settings are on screen; no other stays so.
void makeCurrent(int32_t index) {
  for (int32_t i = 0; i < kMemoryDotCount; ++i) {
    if (session.dots.states[i] != DotState::current) continue;
    session.dots.states[i] = DotState::filled;
    DrawDot(dotId(i));
  }
  session.dots.states[index] = DotState::current;
  DrawDot(dotId(index));
}

}  // namespace

int32_t DotImage(DotState state, bool kept, bool pressed) {
  for (const DotImageRow& row : kDotImages)
    if (row.state == state && (row.kept < 0 || row.kept == int32_t(kept))) return pressed ? row.pressed : row.normal;
  return -1;
}

void DrawDot(int32_t id) {
  const int32_t index = id - kFirstMemoryDotId;
  const bool pressed = (stateOf(id).value & kDotPressedFlag) != 0;
  const int32_t image = DotImage(session.dots.states[index], keepFlag(index) == 1, pressed);
  const ui::Rect rect = drawingRect(id);
  ui::DeviceContext dc = ui::drawingContext(*session.dialog);
  ui::drawPicture(dc, {rect.left, rect.top + 2}, resourceBitmap(image));
}

bool OnDotCommand(int32_t index) {
  const bool full = session.dots.states[index] != DotState::empty;
  const DotPress press = pressOfClick();
  for (const DotCommandRow& row : kDotCommands) {
    if (row.full != full || row.press != press) continue;
    switch (row.action) {
      case DotAction::storeKept:
        setKeepFlag(index, 1);
        StoreDot(index);
        return false;
      case DotAction::storeTemporary:
        setKeepFlag(index, 0);
        StoreDot(index);
        return false;
      case DotAction::recall: RecallDot(index); return true;
      case DotAction::makeTemporary:
        setKeepFlag(index, 0);
        DrawDot(dotId(index));
        return false;
      case DotAction::clear: ClearDot(index); return false;
    }
  }
  return false;
}

void StoreDot(int32_t index) {
  MakePreviewThumbnail();
  if (session.run.thumbnail.buffer) saveMemoryDot(index, settings(), *session.run.thumbnail.buffer);
  makeCurrent(index);
  ShowDotThumbnail(index);
  session.dots.shown = session.dots.hovered = index;
}

void RecallDot(int32_t index) {
  char name[16];
  std::snprintf(name, sizeof name, "dot %d", index + 1);
  setSettingsText(settings().settingsName, name);
  loadMemoryDot(index, settings(), session.run.thumbnail);
  makeCurrent(index);
  SettingsToControls();
  DrawStatusLine();
}

void ClearDot(int32_t index) {
  session.dots.states[index] = DotState::empty;
  setKeepFlag(index, 0);
  DrawDot(dotId(index));
  ClearDotPreview();
  session.dots.shown = session.dots.hovered = -1;
}

void TrackDotPress(int32_t id, ui::Point mouse) {
  SettingsRecord& s = settings();
  s.mouseX = int16_t(mouse.x);
  s.mouseY = int16_t(mouse.y);
  ControlState& state = stateOf(id);
  state.value &= ~kDotPressedFlag;
  if (ui::contains(drawingRect(id), mouse)) state.value |= kDotPressedFlag;
  if (s.mouseX != s.lastMouseX || s.mouseY != s.lastMouseY) DrawDot(id);
  s.lastMouseX = s.mouseX;
  s.lastMouseY = s.mouseY;
}

// Leaving the ring changes nothing: the last thumbnail stays.
void HoverDots(ui::Point mouse) {
  for (int32_t index = 0; index < kMemoryDotCount; ++index) {
    if (!ui::contains(drawingRect(dotId(index)), mouse)) continue;
    if (session.dots.states[index] == DotState::empty) {
      ClearDotPreview();
      session.dots.shown = session.dots.hovered = -1;
    } else if (index != session.dots.hovered) {
      ShowDotThumbnail(index);
      session.dots.shown = session.dots.hovered = index;
    }
  }
}

void ResetDotDisplay() {
  for (DotState& state : session.dots.states) state = DotState::empty;
  session.dots.shown = session.dots.hovered = -1;
  ClearDotPreview();
}

void MarkKeptDots() {
  for (int32_t index = 0; index < kMemoryDotCount; ++index) {
    if (keepFlag(index) == 1) session.dots.states[index] = DotState::filled;
    DrawDot(dotId(index));
  }
}

void AutoStoreIncoming() {
  for (int32_t index = 0; index < kMemoryDotCount; ++index) {
    if (keepFlag(index) != 0) continue;
    StoreDot(index);
    return;
  }
}

}  // namespace corvantix::dialog
