// Which changes the dialog records as an undo step, and whether the step also goes to a file.
#pragma once

#include <cstdint>

#include "resources/ControlIds.h"
#include "settings/SettingsHistory.h"

namespace corvantix::dialog {

struct DialogSession;

enum class UndoStep { none, withoutSaving, withSaving };

// OK, Cancel, Save, Undo, the zoom buttons, the presets page, the logo, the info box and the PSD
// export change nothing to undo.
inline constexpr ControlId kWithoutUndo[] = {kCancelId, kOkId,      kSaveId,           kUndoId,
                                             kZoomInId, kZoomOutId, kHundredPercentId, kPresetsPageId,
                                             kLogoId,   kInfoId,    kPsdExportId};

UndoStep UndoStepFor(DialogSession& session, int32_t id);

// Whether the settings differ, in what an undo state holds, from the newest undo state.
bool DiffersFromNewestUndo(const UndoRing& ring, const SettingsRecord& settings);

// Pushes only a real change: a step equal to the newest state would push out the only older one.
void TakeUndoStep(DialogSession& session, UndoStep step);

}  // namespace corvantix::dialog
