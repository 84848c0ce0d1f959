// The presets page: one framed thumbnail for every settings file of a folder.
#pragma once

#include <string>

namespace corvantix {

struct ImageBuffer;

// Writes the page for the folder's settings files (names holding ".r4u"), each file's stored
// thumbnail read through the 128 × 128 thumbnail buffer. Does nothing while a presets page is
// already being written. False, with the failure when asked, when a file of the page could not
// be written. `stop`, when given, is asked before each picture and before the page is put in
// place: true ends the page unwritten, with the failure kCatalogStopped.
bool writePresetsPage(const std::string& sourceFolder, const char* pagePath, ImageBuffer& thumbnail,
                      std::string* failure = nullptr, bool (*stop)() = nullptr);

// The same without a host or a running filter, for the command line. False, with a message
// naming the folder or the page, when the folder cannot be read or the page not written.
bool writePresetsPageForFolder(const char* folder, const char* pagePath, std::string& error, bool (*stop)() = nullptr);

constexpr const char kCatalogStopped[] = "stopped";

}  // namespace corvantix
