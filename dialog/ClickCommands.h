// What a click on each control does, in the order the click chain tries the rows.
#pragma once

#include <cstdint>
#include <span>

#include "dialog/ControlSpec.h"

namespace corvantix::dialog {

struct DialogSession;

// A clicked command: whether it changed the settings (then the preview renders again).
using ClickHandler = bool (*)(DialogSession& session, int32_t id);

struct ClickRow {
  int32_t id;  // -1: every control of the kind
  ControlKind kind;
  ClickHandler handler;
};

std::span<const ClickRow> ClickCommands();

}  // namespace corvantix::dialog
