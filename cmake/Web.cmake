# The browser build (emcmake cmake): C++ exceptions are caught as on the native build, and the
# module with threads is compiled with them throughout.
option(CORVANTIX_WEB_THREADS "Build the browser module with worker threads (needs a cross-origin-isolated page)" ON)
add_compile_options(-fexceptions "SHELL:-include ${CMAKE_SOURCE_DIR}/hosts/web/plugin/LibcxxGaps.h")
# A constant only the x86 vector paths read.
add_compile_options(-Wno-unused-const-variable)
add_link_options(-fexceptions)
if(CORVANTIX_WEB_THREADS)
  set(CORVANTIX_WEB_MODULE corvantix-threads)
  add_compile_options(-pthread)
  add_link_options(-pthread)
else()
  set(CORVANTIX_WEB_MODULE corvantix-single)
endif()
