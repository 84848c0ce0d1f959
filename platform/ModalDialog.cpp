#include "platform/ModalDialog.h"

#include <cstdio>

namespace corvantix {

int runModalDialog(const char*) { return kDialogCannotOpen; }

void showMessageDialog(const char* title, const char* text) {
  std::fprintf(stderr, "Corvantix: %s: %s\n", title, text);
}

}  // namespace corvantix
