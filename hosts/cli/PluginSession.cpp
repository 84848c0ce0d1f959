#include "hosts/cli/PluginSession.h"

#include "hosts/cli/OutOfMemory.h"
#include "hosts/parameters/DefaultsProbe.h"

namespace corvantix::hosts {

namespace {

// Never destroyed, so never unloaded; reachable, so leak checkers do not count it.
Engine* sessionEngine = nullptr;

}  // namespace

Engine* openPluginForSession(const std::string& path, std::string& error) {
  const Activity loading("loading", path.c_str());
  sessionEngine = openEngine(path, error).release();
  return sessionEngine;
}

bool recordSessionDefaults(Engine& engine, Descriptor& defaults, std::string& error) {
  const Activity recording("recording the filter's defaults");
  const bool recorded = recordDefaults(engine, defaults, error);
  if (!recorded && engine.lastResult == kPiOutOfMemory) noteMemoryRanOut();
  return recorded;
}

}  // namespace corvantix::hosts
