#include "hosts/cli/Interruption.h"

#include <csignal>

namespace corvantix::hosts {

namespace {

volatile std::sig_atomic_t interrupted = 0;

void noteInterruption(int) { interrupted = 1; }

}  // namespace

void catchInterruption() {
  struct sigaction action = {};
  action.sa_handler = noteInterruption;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;  // the next Ctrl-C is the default one
  sigaction(SIGINT, &action, nullptr);
}

bool interruptionRequested() { return interrupted != 0; }

}  // namespace corvantix::hosts
