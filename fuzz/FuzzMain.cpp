// libFuzzer's entry: runs the target named by CORVANTIX_FUZZ_TARGET ("--list" names them all).
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/entries/FuzzTargets.h"

namespace corvantix::hosts {

namespace {

// Set once by LLVMFuzzerInitialize, which libFuzzer calls before the first input, and then used
// for each input without a null check.
const FuzzTarget* selected = nullptr;

void listTargets(std::FILE* out) {
  // The precision limits the output to the name's own length, so the name needs no terminating
  // zero.
  for (const FuzzTarget& target : fuzzTargets())
    std::fprintf(out, "%.*s\n", int(target.name.size()), target.name.data());
}

}  // namespace

}  // namespace corvantix::hosts

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* name = std::getenv("CORVANTIX_FUZZ_TARGET");
  if (name && std::string_view(name) == "--list") {
    corvantix::hosts::listTargets(stdout);
    std::exit(0);
  }
  corvantix::hosts::selected = name ? corvantix::hosts::findFuzzTarget(name) : nullptr;
  // An unset variable and an unknown name both end here, with exit code 2 and the list on stderr.
  if (!corvantix::hosts::selected) {
    std::fprintf(stderr, "CORVANTIX_FUZZ_TARGET must name one of:\n");
    corvantix::hosts::listTargets(stderr);
    std::exit(2);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  corvantix::hosts::selected->run(corvantix::hosts::FuzzInput(data, size));
  return 0;
}
