// Qt's libraries are not made to be unloaded: every load and unload loses some of their memory,
// and state they keep would outlive the code it points into. So once they are loaded with the
// module, they stay loaded for the life of the process, whatever the host unloads.
#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace {

int pinIfQt(dl_phdr_info* info, size_t, void*) {
  if (info->dlpi_name && std::strstr(info->dlpi_name, "/libQt6"))
    if (void* library = dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(library);
  return 0;
}

bool pinQtLibraries() {
  dl_iterate_phdr(pinIfQt, nullptr);
  return true;
}

}  // namespace

// Runs when the module is loaded.
extern "C" const bool corvantixQtPinned = pinQtLibraries();
