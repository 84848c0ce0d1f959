// What a host learns from a plug-in file without loading it: its property list and terminology.
#pragma once

#include <string>

#include "pluginapi/ResourceFormat.h"

namespace corvantix::hosts {

constexpr int16_t kPluginResourceId = 16000;

struct PluginFile {
  std::string path;
  PropertyList properties;
  Terminology terminology;
};

// Reads both resources from the library's ELF sections. A missing, truncated or corrupt file
// or resource gives false and a message that starts with the file's path.
bool readPluginFile(const std::string& path, PluginFile& out, std::string& error);

}  // namespace corvantix::hosts
