/*
 * Opens nothing: the template name is ignored and kDialogCannotOpen is returned.
 */
#include "platform/ModalDialog.h"

namespace corvantix {

int runModalDialog(const char*) { return kDialogCannotOpen; }

}  // namespace corvantix
