// The scripting terminology, built from the parameter table, in its own ELF section.
#include "pluginapi/ResourceWriter.h"
#include "resources/PluginResources.h"
#include "resources/ScriptingParameterTable.h"

namespace corvantix {

namespace {

// The 0x8000 bit is common to both parameter flags. 0xA000 adds 0x2000 to it for parameters whose
// value is one of an enumeration's codes.
constexpr uint16_t kOptional = 0x8000;
constexpr uint16_t kOptionalEnumerated = 0xA000;
constexpr uint16_t kDirectImageFlags = 0xB000;

template <class Sink>
constexpr void putEvent(Sink& out) {
  putText(out, "Corvantix");
  putText(out, "Draws fantasy suns");
  putCode(out, kScriptingClass);
  putCode(out, kScriptingEvent);
  putCode(out, kPiTypeNull);  // no reply
  putText(out, "");
  putU16(out, 0);
  putCode(out, kPiTypeImageReference);
  putText(out, "");
  putU16(out, kDirectImageFlags);
  // The count comes from the same table the loop walks. A reader relies on it to know where the
  // list ends, so a row must never be skipped inside the loop.
  putU16(out, uint16_t(kScriptingParameters.size()));
  for (const ScriptingParameter& parameter : kScriptingParameters) {
    putText(out, parameter.name);
    putCode(out, parameter.key);
    putCode(out, parameter.terminologyType);
    // The name goes out a second time because the format has a description here.
    putText(out, parameter.name);
    putU16(out, parameter.call == ScriptingCall::enumerated ? kOptionalEnumerated : kOptional);
  }
}

template <class Sink>
constexpr void putEnumerations(Sink& out) {
  putU16(out, uint16_t(std::size(kScriptingEnumerations)));
  for (const ScriptingEnumeration& enumeration : kScriptingEnumerations) {
    putCode(out, enumeration.type);
    putU16(out, uint16_t(enumeration.enumerators.size()));
    for (const ScriptingEnumerator& enumerator : enumeration.enumerators) {
      putText(out, enumerator.name);
      putCode(out, enumerator.code);
      putText(out, enumerator.name);
    }
  }
}

// Built at compile time. The format has no offsets, so a reader finds each field by the widths and
// counts before it: one put that is missing, swapped or of another width shifts everything after
// it.
constexpr auto kTerminology = encodeResource<kResourceTerminology, kPluginResourceNumber>([](auto& out) {
  putU16(out, 1);
  putU8(out, 1);  // format version 1.0
  putU8(out, 0);
  putI16(out, 0);  // language
  putI16(out, 0);  // script
  putU16(out, 1);  // one suite
  putText(out, "Tawny Quince");
  putText(out, "Corvantix");
  putCode(out, kScriptingClass);
  putI16(out, 1);  // level
  putI16(out, 1);  // version
  putU16(out, 1);  // one event
  putEvent(out);
  putU16(out, 0);  // classes
  putU16(out, 0);  // comparison operators
  putEnumerations(out);
});

}  // namespace

// The attribute gnu::used keeps the array in the object file even if no code refers to it.
extern "C" [[gnu::section(".rsrc.aete.16000"), gnu::used]] const std::array<uint8_t, kTerminology.size()>
    corvantixTerminology = kTerminology;

// The span views an array with static storage, so it stays valid for the whole run.
std::span<const uint8_t> terminologyResource() { return corvantixTerminology; }

}  // namespace corvantix
