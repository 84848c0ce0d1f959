add_compile_options(-Wall -Wextra -Werror)
# A fused multiply-add rounds once where the source rounds twice, so a compiler free to fuse (clang
# by default, any compiler on a machine with FMA) paints other pixels from the same settings, and
# the golden render hashes stop matching. Every build rounds as the source is written.
add_compile_options(-ffp-contract=off)

# GCC 12 at -O3 reports false -Wrestrict and -Wstringop-overflow inside libstdc++'s string code
# (GCC bugs 105329 and 105651), which -Werror turns into failures; -O2 is clean, and is what
# Debian builds its packages with.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

if(CORVANTIX_SANITIZE STREQUAL "address")
  set(sanitize_flags -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
elseif(CORVANTIX_SANITIZE STREQUAL "thread")
  set(sanitize_flags -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT CORVANTIX_SANITIZE STREQUAL "")
  message(FATAL_ERROR "CORVANTIX_SANITIZE must be empty, 'address' or 'thread'")
endif()
if(sanitize_flags)
  # Line tables are all a sanitizer report needs for file and line, and compile a fifth faster.
  add_compile_options(${sanitize_flags} -g1)
  # GCC's flow analysis sees through the sanitizers' instrumentation badly and reports
  # -Wmaybe-uninitialized inside libstdc++ (std::regex's std::function); the plain build keeps it.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  add_link_options(${sanitize_flags})
endif()
