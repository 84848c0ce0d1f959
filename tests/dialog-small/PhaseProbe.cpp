// Loads the plug-in named by CORVANTIX_PLUGIN as a host does and prints the result of one phase:
//   phase-probe about      the About selector
//   phase-probe refusal    Prepare and Start from a host without advanceState
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hosts/engine/Engine.h"

int main(int argc, char** argv) {
  using namespace corvantix;
  using namespace corvantix::hosts;
  const char* path = std::getenv("CORVANTIX_PLUGIN");
  if (argc < 2 || !path) return 2;
  std::string error;
  std::unique_ptr<Engine> engine = openEngine(path, error);
  if (!engine) {
    std::printf("cannot load: %s\n", error.c_str());
    return 2;
  }
  engine->document = makeDocument(40, 30, kPiModeRgb);
  PiResult result = kPiNoError;
  if (std::strcmp(argv[1], "about") == 0) {
    result = engineCall(*engine, kPiSelectorAbout);
  } else {
    engine->controls.noAdvanceState = true;
    engine->controls.checkProperties = false;
    result = engineCall(*engine, kPiSelectorPrepare);
    if (result == kPiNoError) result = engineCall(*engine, kPiSelectorStart);
    engineCall(*engine, kPiSelectorFinish);
  }
  std::printf("%d\n", result);
  return 0;
}
