// What emscripten's libc declares but does not define, answered as a libc without the feature
// answers: the browser has no processor affinity.
#include <errno.h>
#include <pthread.h>
#include <sched.h>

extern "C" {

int __sched_cpucount(size_t size, const cpu_set_t* set) {
  int count = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(set);
  for (size_t i = 0; i < size; ++i) count += __builtin_popcount(bytes[i]);
  return count;
}

int sched_getaffinity(pid_t, size_t, cpu_set_t*) {
  errno = ENOSYS;
  return -1;
}

int pthread_getaffinity_np(pthread_t, size_t, cpu_set_t*) { return ENOSYS; }

int pthread_setaffinity_np(pthread_t, size_t, const cpu_set_t*) { return ENOSYS; }
}
