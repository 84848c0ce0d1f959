#include "platform/ShellOpen.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace corvantix {

bool shellOpen(const char* target) {
  // An argument vector, never a shell command line: the target cannot change what runs.
  char opener[] = "xdg-open";
  char* argv[] = {opener, const_cast<char*>(target), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, opener, nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace corvantix
