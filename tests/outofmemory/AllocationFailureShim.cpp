// Preloaded into a program (LD_PRELOAD) to make its n-th allocation after main starts fail:
// n comes from CORVANTIX_FAIL_ALLOCATION (0 or unset: none fails). When
// CORVANTIX_ALLOCATION_REPORT names a file, the program's exit writes "<allocations> <failed>"
// there, so a sweep knows how far to go and whether its allocation was reached; when
// CORVANTIX_ALLOCATION_BACKTRACE names one, the failing allocation's call stack goes there.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "outofmemory/FailingAllocator.h"

namespace {

using MainFunction = int (*)(int, char**, char**);
using StartFunction = int (*)(MainFunction, int, char**, void (*)(), void (*)(), void (*)(), void*);

MainFunction programMain = nullptr;
bool countingStarted = false;

int armedMain(int argc, char** argv, char** environment) {
  const char* n = std::getenv("CORVANTIX_FAIL_ALLOCATION");
  if (const char* path = std::getenv("CORVANTIX_ALLOCATION_BACKTRACE"))
    corvantix::testing::writeBacktraceOnFailure(::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  corvantix::testing::armAllocationFailure(n ? std::strtoll(n, nullptr, 10) : 0);
  countingStarted = true;
  return programMain(argc, argv, environment);
}

__attribute__((destructor)) void writeReport() {
  const char* path = std::getenv("CORVANTIX_ALLOCATION_REPORT");
  if (!path || !countingStarted) return;
  char text[64];
  const int length =
      std::snprintf(text, sizeof text, "%lld %d\n", static_cast<long long>(corvantix::testing::allocationsSinceArmed()),
                    corvantix::testing::allocationFailureHappened() ? 1 : 0);
  const int file = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (file < 0) return;
  if (::write(file, text, std::size_t(length)) != length) std::perror(path);
  ::close(file);
}

}  // namespace

// The C library calls main from here; ours starts the count on the way.
extern "C" __attribute__((visibility("default"))) int __libc_start_main(MainFunction main, int argc, char** argv,
                                                                        void (*init)(), void (*fini)(),
                                                                        void (*rtldFini)(), void* stackEnd) {
  const auto start = reinterpret_cast<StartFunction>(dlsym(RTLD_NEXT, "__libc_start_main"));
  programMain = main;
  return start(armedMain, argc, argv, init, fini, rtldFini, stackEnd);
}
