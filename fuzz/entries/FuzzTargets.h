// The entry functions of the fuzz targets. libFuzzer drives them with generated inputs, and the
// regression suite replays stored inputs through the very same functions.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace corvantix::hosts {

using FuzzInput = std::span<const uint8_t>;

struct FuzzTarget {
  std::string_view name;
  void (*run)(FuzzInput input);
};

std::span<const FuzzTarget> fuzzTargets();
const FuzzTarget* findFuzzTarget(std::string_view name);

// A broken invariant is a finding just like a crash: print it and abort, so that libFuzzer
// keeps the input and a replaying test dies with the message.
[[noreturn]] void fuzzFailure(const char* target, const char* what);
inline void fuzzCheck(bool holds, const char* target, const char* what) {
  if (!holds) fuzzFailure(target, what);
}

void fuzzSettingsFile(FuzzInput input);
void fuzzThumbnailSection(FuzzInput input);
void fuzzJpeg(FuzzInput input);
void fuzzPropertyList(FuzzInput input);
void fuzzTerminology(FuzzInput input);
void fuzzPluginFile(FuzzInput input);
void fuzzDescriptor(FuzzInput input);
void fuzzRender(FuzzInput input);
void fuzzImageFile(FuzzInput input);
void fuzzActionFile(FuzzInput input);

}  // namespace corvantix::hosts
