#include "hosts/cli/PluginSession.h"

namespace corvantix::hosts {

namespace {

// Never destroyed, so never unloaded; reachable, so leak checkers do not count it.
Engine* sessionEngine = nullptr;

}  // namespace

Engine* openPluginForSession(const std::string& path, std::string& error) {
  sessionEngine = openEngine(path, error).release();
  return sessionEngine;
}

}  // namespace corvantix::hosts
