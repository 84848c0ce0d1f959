/*
 * Turns the caught signals into one flag that the rest of the run polls, so nothing is stopped
 * from inside the handler.
 */
#include "hosts/cli/Interruption.h"

#include <csignal>

namespace corvantix::hosts {

namespace {

struct Interruption {
  int signal;
  const char* name;
};
constexpr Interruption kInterruptions[] = {{SIGINT, "Ctrl-C"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

volatile std::sig_atomic_t interrupted = 0;  // the first signal, 0 before any

void noteInterruption(int signal) {
  // Keeps the first signal: after Ctrl-C, a later SIGTERM still leaves the message saying
  // "Ctrl-C".
  if (interrupted == 0) interrupted = signal;
}

}  // namespace

void catchInterruption() {
  // Without SA_RESTART among the flags, a blocked system call may return early with EINTR.
  struct sigaction action = {};
  action.sa_handler = noteInterruption;
  sigemptyset(&action.sa_mask);
  for (const Interruption& interruption : kInterruptions) sigaction(interruption.signal, &action, nullptr);
}

bool interruptionRequested() { return interrupted != 0; }

const char* interruptionName() {
  for (const Interruption& interruption : kInterruptions)
    if (interruption.signal == interrupted) return interruption.name;
  return "Ctrl-C";
}

}  // namespace corvantix::hosts
