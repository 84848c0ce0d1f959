// Memory the engine keeps for reuse is marked for the memory checkers, so that a plug-in
// touching a buffer it freed, or reading one it never wrote, is still caught.
#pragma once

#include <sanitizer/asan_interface.h>

#include <cstddef>

#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#define CORVANTIX_VALGRIND_MARKS 1
#endif

namespace corvantix::hosts {

inline void markUnusable(void* memory, size_t bytes) {
  ASAN_POISON_MEMORY_REGION(memory, bytes);
#ifdef CORVANTIX_VALGRIND_MARKS
  VALGRIND_MAKE_MEM_NOACCESS(memory, bytes);
#endif
}

inline void markUncleared(void* memory, size_t bytes) {
  ASAN_UNPOISON_MEMORY_REGION(memory, bytes);
#ifdef CORVANTIX_VALGRIND_MARKS
  VALGRIND_MAKE_MEM_UNDEFINED(memory, bytes);
#endif
}

}  // namespace corvantix::hosts
