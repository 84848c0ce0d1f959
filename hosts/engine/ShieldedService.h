// The plug-in calls the host's services through C function pointers, and nothing thrown may
// unwind into its frames: every service the engine hands out goes through `shielded`, which
// turns an exception into the service's failure answer.
#pragma once

#include <new>
#include <type_traits>

#include "hosts/engine/EngineInternals.h"

namespace corvantix::hosts {

template <typename Result>
Result failedServiceResult(PiResult code) {
  if constexpr (std::is_same_v<Result, PiResult>)
    return code;
  else if constexpr (!std::is_void_v<Result>)
    return Result{};  // no handle, no pointer, no size, false
}

// The host's own memory ran out: what the plug-in was told is a failure it may not tell apart
// from "none" (no descriptor, no handle), so the host keeps count.
inline void noteServiceOutOfMemory() {
  if (Engine* engine = activeEngine()) ++engine->counters.servicesOutOfMemory;
}

template <auto service>
struct ShieldedService;

template <typename Result, typename... Arguments, Result (*service)(Arguments...)>
struct ShieldedService<service> {
  static Result call(Arguments... arguments) noexcept {
    try {
      return service(arguments...);
    } catch (const std::bad_alloc&) {
      noteServiceOutOfMemory();
      return failedServiceResult<Result>(kPiOutOfMemory);
    } catch (...) {
      return failedServiceResult<Result>(kPiUnexpectedFailure);
    }
  }
};

// The service as the plug-in gets it: kPiOutOfMemory (or no handle, no pointer, 0, false) when
// memory ran out, kPiUnexpectedFailure for anything else thrown.
template <auto service>
constexpr auto shielded = &ShieldedService<service>::call;

}  // namespace corvantix::hosts
