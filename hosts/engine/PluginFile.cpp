/*
 * Reads a plug-in's descriptive resources from its file on disk, without running any of its code.
 * The file's bytes are split into ELF sections, and each resource is found by a section name built
 * from its type and id, then decoded and checked. The property list must come first, because it
 * says whether there is a terminology and under which id.
 */
#include "hosts/engine/PluginFile.h"

#include <cstring>

#include "hosts/engine/ElfSections.h"
#include "hosts/engine/RegularFile.h"

namespace corvantix::hosts {

namespace {

// Fills sectionName even when nothing is found, so that the caller's message can name the missing
// section. The pointer returned is into sections, which must outlive it.
const ElfSection* findResource(const std::vector<ElfSection>& sections, PiKey type, int16_t id,
                               std::string& sectionName) {
  sectionName = ".rsrc." + keyText(type) + "." + std::to_string(id);
  for (const ElfSection& section : sections)
    if (section.name == sectionName) return &section;
  return nullptr;
}

// Decodes one resource from its section and checks that the header agrees with the section name.
template <class Record>
bool readResource(const std::vector<ElfSection>& sections, PiKey type, int16_t id, const char* what,
                  bool (*decode)(std::span<const uint8_t>, Record&, std::string&), Record& out, std::string& error) {
  std::string sectionName;
  const ElfSection* section = findResource(sections, type, id, sectionName);
  if (!section) {
    error = std::string("no ") + what + " (section " + sectionName + ")";
    return false;
  }
  ResourceHeader header;
  std::string detail;
  // The header is decoded first; if that fails, the resource's own decoder is not run and detail
  // holds the header's message.
  if (!decodeResourceHeader(section->bytes, header, detail) || !decode(section->bytes, out, detail)) {
    error = std::string("corrupt ") + what + " in section " + sectionName + ": " + detail;
    return false;
  }
  if (header.id != id) {
    error = std::string(what) + " in section " + sectionName + " says it is resource " + std::to_string(header.id);
    return false;
  }
  return true;
}

}  // namespace

// Far beyond any plug-in, even one built with sanitizers and debug information.
constexpr uint64_t kPluginFileLimit = uint64_t(512) << 20;

bool readPluginFile(const std::string& path, PluginFile& out, std::string& error) {
  // Clears results from an earlier read. After a failure, out may still hold the path and a
  // decoded property list, so callers must go by the return value.
  out = PluginFile{};
  out.path = path;
  std::vector<uint8_t> bytes;
  if (!readRegularFile(path, kPluginFileLimit, "the plug-in", bytes, error)) return false;

  std::vector<ElfSection> sections;
  std::string detail;
  if (!readElfSections(bytes, sections, detail) ||
      !readResource(sections, kResourcePropertyList, kPluginResourceId, "property list", decodePropertyList,
                    out.properties, detail)) {
    error = path + ": " + detail;
    return false;
  }
  const TerminologyLink& link = out.properties.terminology;
  if (out.properties.hasTerminology && !readResource(sections, kResourceTerminology, link.resourceId, "terminology",
                                                     decodeTerminology, out.terminology, detail)) {
    error = path + ": " + detail;
    return false;
  }
  return true;
}

}  // namespace corvantix::hosts
