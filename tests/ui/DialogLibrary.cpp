// A library that opens a dialog through the window layer, loaded by the probe program the way
// a host loads the plug-in.
#include "platform/ui/Dialog.h"

namespace {

using namespace corvantix::ui;

constexpr ControlTemplate kButton[] = {
    {ControlClass::button, 3, "&OK", kStyleVisible | kStyleDefaultButton, {10, 10, 40, 14}}};
constexpr DialogTemplate kProbeDialog{"TEST_PROBE", "Probe", kStyleCaption, {0, 0, 80, 40}, 0, 0, kButton};

// Shows the dialog, then ends it with 3 from a posted message, as a click on OK would.
bool probeProcedure(Dialog& dialog, Message& message) {
  if (message.kind == MessageKind::paint) {
    Message ok;
    ok.kind = MessageKind::command;
    ok.id = 3;
    postMessage(dialog, ok);
  }
  if (message.kind == MessageKind::command && message.id == 3) endDialog(dialog, 3);
  return false;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int corvantixProbeDialog() {
  return runModalDialog({&kProbeDialog, probeProcedure});
}
