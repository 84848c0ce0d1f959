/*
 * Decodes the resources linked into the program into a new engine and gives it the linked entry
 * point, in place of loading a plug-in file.
 */
#include "hosts/web/LinkedEngine.h"

#include "hosts/engine/EngineInternals.h"
#include "resources/PluginResources.h"

extern "C" void PluginMain(int16_t selector, void* hostRecord, intptr_t* dataSlot, int16_t* resultSlot);

namespace corvantix::hosts {

namespace {

template <class Record>
bool decodeResource(std::span<const uint8_t> bytes, const char* what,
                    bool (*decode)(std::span<const uint8_t>, Record&, std::string&), Record& out, std::string& error) {
  // The header is only checked: the decoder gets the same bytes again, header included.
  ResourceHeader header;
  std::string detail;
  if (decodeResourceHeader(bytes, header, detail) && decode(bytes, out, detail)) return true;
  error = std::string("the plug-in's ") + what + " is corrupt: " + detail;
  return false;
}

}  // namespace

std::unique_ptr<Engine> openLinkedEngine(std::string& error) {
  auto engine = std::make_unique<Engine>();
  engine->plugin.path = "corvantix (linked)";
  if (!decodeResource(propertyListResource(), "property list", decodePropertyList, engine->plugin.properties, error))
    return nullptr;
  // The property list tells whether there is a terminology, so it must be decoded first.
  if (engine->plugin.properties.hasTerminology &&
      !decodeResource(terminologyResource(), "terminology", decodeTerminology, engine->plugin.terminology, error))
    return nullptr;
  engine->internals->entry = PluginMain;
  // Set only once decoding has succeeded. This pointer does not own the engine, so the caller must
  // keep the engine alive while it is active.
  activeEngine() = engine.get();
  return engine;
}

}  // namespace corvantix::hosts
