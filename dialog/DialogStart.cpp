#include <algorithm>
#include <vector>

#include "dialog/CustomControls.h"
#include "dialog/DialogParts.h"
#include "dialog/DialogSession.h"
#include "dialog/DialogTooltips.h"
#include "dialog/MemoryDots.h"
#include "dialog/PlaceDialog.h"
#include "dialog/PreviewPane.h"
#include "dialog/ValueTransfer.h"
#include "image/SampleDepth.h"
#include "platform/ui/Dialog.h"
#include "render/GlueModes.h"
#include "resources/ResourcePictures.h"
#include "settings/SettingsDefaults.h"

namespace corvantix::dialog {
namespace {

constexpr int32_t kComboListHeight = 656;
constexpr int32_t kStyleIcons[] = {151, 152, 153};
constexpr const char* kStyleNames[] = {"normal", "flat", "eclipse"};

ui::Rect toRect(const ClientRect& r) { return {r.left, r.top, r.right, r.bottom}; }

void applyLayout(ui::Dialog& dialog) {
  ui::moveDialog(dialog, {0, 0});
  ui::setDialogClientSize(dialog, kDialogClientRect.width(), kDialogClientRect.height());
  for (int32_t id = 1; id < kControlIdCount; ++id) {
    const std::optional<ClientRect> layout = LayoutRect(id);
    // Ids without a window or without a layout rectangle are skipped, so *layout is read only when
    // it holds a value.
    if (!ui::hasControl(dialog, id) || !layout) continue;
    ui::Rect rect = toRect(*layout);
    // A combo's rectangle reaches down to hold its drop-down list.
    if (KindOf(id) == ControlKind::ComboBox) {
      // A combo whose top is 100 gets the bottom 756, whatever bottom its layout gives.
      rect.bottom = rect.top + kComboListHeight;
      ui::moveControl(dialog, id, rect);
    } else {
      ui::placeControlClientArea(dialog, id, rect);
    }
  }
}

void setUpButtonsAndLists(DialogSession& session, ui::Dialog& dialog) {
  for (int32_t id = 0; id < kControlIdCount; ++id) {
    if (KindOf(id) != ControlKind::IconButton || !ui::hasControl(dialog, id)) continue;
    ui::setButtonIcon(dialog, id, resourceIcon(LookupControl(id).iconId));
    ui::setControlText(dialog, id, "");
  }
  for (int32_t glue = 1; glue <= kGlueModeCount; ++glue) ui::addComboItem(dialog, kGlueComboId, glueModeName(glue));
  std::vector<ui::Picture> icons;
  for (const int32_t icon : kStyleIcons) icons.push_back(resourceIcon(icon));
  ui::setComboImages(dialog, kStyleComboId, icons);
  for (int32_t i = 0; i < 3; ++i) ui::addComboItem(dialog, kStyleComboId, kStyleNames[i], i);
  for (const SliderRow& row : kSliderRows) {
    const ControlSpec spec = LookupControl(row.sliderId);
    stateOf(session, row.sliderId).minValue = spec.minValue;
    stateOf(session, row.sliderId).maxValue = spec.maxValue;
  }
}

// Light of 32 bits per channel is added, not glued: the glue controls have nothing to choose.
void disableGlueForFloatImages(DialogSession& session, ui::Dialog& dialog) {
  if (session.host.services.image().depth != DepthClass::floatingPoint) return;
  for (const int32_t id : {kGlueComboId, kGlueLabelId, kNextGlueId}) runState(session).controlEnabled[id] = 0;
  ui::enableControl(dialog, kGlueComboId, false);
  ui::enableControl(dialog, kNextGlueId, false);
}

void startPreview(DialogSession& session) {
  SettingsRecord& s = settings(session);
  if (!s.previewEnabled) return;
  const JobServices& jobs = session.host.services.jobs;
  applyCursorMode(session, CursorMode::wait);
  StartPreviewGeometry(session);
  if (hostResult(jobs) == kPiNoError) RenderPreview(session);
  // A preview that cannot be made is switched off for this dialog; the controls still work.
  if (hostResult(jobs) != kPiNoError) {
    s.previewEnabled = 0;
    setHostResult(jobs, kPiNoError);
  }
  applyCursorMode(session, CursorMode::arrow);
}

}  // namespace

void InitialiseDialog(DialogSession& session, ui::Dialog& dialog) {
  session.dialog = &dialog;
  runState(session).window = &dialog;
  applyLayout(dialog);
  CreateTooltips(session, dialog);
  placeDialog(dialog);
  std::fill(std::begin(runState(session).controlEnabled), std::end(runState(session).controlEnabled), 1);
  session.controls = {};
  SettingsRecord& s = settings(session);
  s.renderMode = kRenderPreview;
  s.dragControl = -1;
  takeSnapshot(s, runState(session).cancelBackup);
  setUpButtonsAndLists(session, dialog);
  SettingsToControls(session);
  ControlsToSettings(session);
  ResetDotDisplay(session);
  session.folderRefreshRunning = false;
  disableGlueForFloatImages(session, dialog);
  startPreview(session);
  MarkKeptDots(session);
  RefreshZoomButtons(session);
  runState(session).dialogResult = 0;
  AutoStoreIncoming(session);
  ui::setTimer(dialog, kHostAbortTimer, kHostAbortPollMs);
}

}  // namespace corvantix::dialog
