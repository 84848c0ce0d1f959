/*
 * Runs the property list and terminology decoders through one template that checks them against a
 * separate decoding of the header. The header comes first, so that an accepted body can be held to
 * the type and length it states.
 */
#include <string>

#include "fuzz/entries/FuzzTargets.h"
#include "pluginapi/ResourceFormat.h"

namespace corvantix::hosts {

namespace {

// A decoder that fails must say why; one that succeeds accepted a header of its own type.
template <class Record>
void decodeResource(FuzzInput input, PiKey type, bool (*decode)(std::span<const uint8_t>, Record&, std::string&),
                    const char* name) {
  ResourceHeader header;
  std::string error;
  const bool headerRead = decodeResourceHeader(input, header, error);
  fuzzCheck(headerRead || !error.empty(), name, "header refused without a reason");

  Record record;
  // Cleared so that a reason left by the header can't pass for the body decoder's own.
  error.clear();
  if (decode(input, record, error)) {
    fuzzCheck(headerRead && header.type == type, name, "body decoded under a header that does not hold");
    // The body must fill the input exactly; a decoder that accepts trailing bytes fails here.
    fuzzCheck(header.bodyLength == input.size() - kResourceHeaderSize, name, "body length disagrees with the bytes");
  } else {
    fuzzCheck(!error.empty(), name, "resource refused without a reason");
  }
}

}  // namespace

void fuzzPropertyList(FuzzInput input) {
  decodeResource<PropertyList>(input, kResourcePropertyList, decodePropertyList, "property_list");
}

void fuzzTerminology(FuzzInput input) {
  decodeResource<Terminology>(input, kResourceTerminology, decodeTerminology, "terminology");
}

}  // namespace corvantix::hosts
