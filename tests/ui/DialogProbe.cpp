// Loads the dialog library as a host loads a plug-in and prints what its dialog returned:
//   dialog-probe LIBRARY [run | reload | host-application]
// "reload" unloads the library after the first dialog, loads it again and runs a second one;
// "host-application" makes a QApplication of its own first, as a Qt host would have.
#include <dlfcn.h>

#include <QApplication>
#include <cstdio>
#include <cstring>

namespace {

using ProbeDialog = int (*)();

int runFrom(void* library) {
  auto probe = reinterpret_cast<ProbeDialog>(dlsym(library, "corvantixProbeDialog"));
  return probe ? probe() : -1000;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const char* path = argv[1];
  const char* mode = argv[2];
  QApplication* host = nullptr;
  if (std::strcmp(mode, "host-application") == 0) host = new QApplication(argc, argv);

  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::printf("cannot load: %s\n", dlerror());
    return 2;
  }
  std::printf("%d", runFrom(library));
  if (host) std::printf(" %s", QCoreApplication::instance() == host ? "same-application" : "other-application");
  if (std::strcmp(mode, "reload") == 0) {
    dlclose(library);
    void* still = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    std::printf(" %s", still ? "kept" : "unloaded");
    if (still) dlclose(still);
    library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    std::printf(" %d", library ? runFrom(library) : -1000);
  }
  std::printf("\n");
  if (library) dlclose(library);
  return 0;
}
