// The small windows that run beside the main dialog, each in its own modal loop without an
// owner: the About box and the info box. At most one of each is open.
#pragma once

#include <string_view>

#include "platform/ui/Dialog.h"

namespace corvantix::dialog {

enum class AuxWindow { about, info };

// Runs the named template modally without owner, unless one of its kind is open already; then
// returns ui::kDialogCannotOpen at once. The procedure calls RememberAuxWindow at its init and
// finds the parameter as its creation parameter.
int RunAuxWindow(AuxWindow which, std::string_view templateName, ui::DialogProcedure procedure,
                 void* parameter = nullptr);
void RememberAuxWindow(AuxWindow which, ui::Dialog& window);

// Asks every open one to close, as its close box would, and forgets them: the main dialog is
// closing.
void CloseAuxWindows();

}  // namespace corvantix::dialog
