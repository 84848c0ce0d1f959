/*
 * Decodes property lists and terminologies from little-endian bytes into their records. Each of
 * the two decoders clears its output, lets openBody check the header and narrow a ByteReader to
 * the body, reads the fields in stored order, and ends in done, which refuses leftover bytes.
 * Because the reader's first error sticks, the field decoders read on without checking, and their
 * loops test failed() to stop early. After a false result the output may be partly filled, and the
 * error text says why.
 */
#include "pluginapi/ResourceFormat.h"

#include <cstdio>
#include <string_view>

namespace corvantix {

namespace {

// A bounds-checked cursor over a resource. The first failure sticks: later reads give zeros
// and leave the message of the first one.
struct ByteReader {
  std::span<const uint8_t> bytes;
  // Stays at or below bytes.size(), which the subtractions in take() and finish() rely on.
  size_t at = 0;
  // Empty means no failure so far, so a failure must set a text that is not empty.
  std::string error;

  ByteReader() = default;
  explicit ByteReader(std::span<const uint8_t> range) : bytes(range) {}

  bool failed() const { return !error.empty(); }

  // Checks that count bytes are left but does not advance; the caller moves the cursor after using
  // them.
  bool take(size_t count, const char* what) {
    if (failed()) return false;
    // Comparing with what is left avoids the overflow that at + count could have: at byte 8 of 10,
    // a count of 4 fails against 2.
    if (count > bytes.size() - at) {
      error = std::string("truncated ") + what + " at byte " + std::to_string(at) + " (needs " + std::to_string(count) +
              ", " + std::to_string(bytes.size() - at) + " left)";
      return false;
    }
    return true;
  }
  // Takes at most four bytes, lowest first, so the bytes 34 12 give 0x1234.
  uint32_t little(size_t count, const char* what) {
    if (!take(count, what)) return 0;
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) value |= uint32_t(bytes[at + i]) << (8 * i);
    at += count;
    return value;
  }
  uint8_t u8(const char* what) { return uint8_t(little(1, what)); }
  uint16_t u16(const char* what) { return uint16_t(little(2, what)); }
  int16_t i16(const char* what) { return int16_t(u16(what)); }
  uint32_t u32(const char* what) { return little(4, what); }
  int32_t i32(const char* what) { return int32_t(u32(what)); }
  // A key has its first character in the high byte, so the bytes hold it backwards: "long" is
  // stored as "gnol".
  PiKey code(const char* what) { return u32(what); }
  // A 16-bit byte count comes before the characters and no terminator follows. If the count itself
  // cannot be read, take() fails too and the text is empty.
  std::string text(const char* what) {
    const uint16_t length = u16(what);
    if (!take(length, what)) return {};
    std::string value(reinterpret_cast<const char*>(bytes.data() + at), length);
    at += length;
    return value;
  }
  void fail(std::string message) {
    if (!failed()) error = std::move(message) + " at byte " + std::to_string(at);
  }
  // Everything must have been consumed: a value longer than its fields is an error, just as a
  // short one is.
  bool finish(const char* what) {
    if (!failed() && at != bytes.size()) error = std::to_string(bytes.size() - at) + " stray bytes after the " + what;
    return !failed();
  }
};

// Reads the header and narrows the reader to the body; checks the resource type.
bool openBody(std::span<const uint8_t> bytes, PiKey type, ByteReader& body, std::string& error) {
  ResourceHeader header;
  if (!decodeResourceHeader(bytes, header, error)) return false;
  if (header.type != type) {
    error = "resource type " + keyText(header.type) + " where " + keyText(type) + " was expected";
    return false;
  }
  // Positions in later messages count from the start of the body, not of the resource. The header
  // check has already matched bodyLength to the bytes present.
  body.bytes = bytes.subspan(kResourceHeaderSize, header.bodyLength);
  return true;
}

bool done(ByteReader& reader, const char* what, std::string& error) {
  if (reader.finish(what)) return true;
  error = std::string(what) + ": " + reader.error;
  return false;
}

// The reader covers this one value, so a read cannot run into the next property. Failures and
// unread bytes are left for the caller to find with finish().
void decodeProperty(PiKey key, ByteReader& value, PropertyList& out) {
  switch (key) {
    case kPropertyKind: out.kind = value.code("kind"); break;
    case kPropertyName: out.name = value.text("name"); break;
    case kPropertyCategory: out.category = value.text("category"); break;
    case kPropertyVersion:
      out.hasVersion = true;
      out.versionMajor = value.u16("version");
      out.versionMinor = value.u16("version");
      break;
    case kPropertyCodeX64:
      out.entryPoint = value.text("entry point");
      if (out.entryPoint.empty()) value.fail("empty entry point");
      break;
    case kPropertyHasTerminology:
      out.hasTerminology = true;
      out.terminology.version = value.i32("terminology link");
      out.terminology.classId = value.code("terminology link");
      out.terminology.eventId = value.code("terminology link");
      out.terminology.resourceId = value.i16("terminology link");
      out.terminology.scope = value.text("terminology scope");
      break;
    case kPropertySupportedModes:
      out.hasSupportedModes = true;
      out.supportedModes = value.u16("supported modes");
      break;
    // This property may be repeated, and each occurrence adds an entry.
    case kPropertyEnableInfo: out.enableInfo.push_back(value.text("enable info")); break;
    case kPropertyFilterCaseInfo:
      // The number of cases is not stored; the value must be exactly four bytes for each of
      // kFilterCaseCount cases.
      for (int i = 0; i < kFilterCaseCount; ++i) {
        FilterCaseInfo info{};
        info.inputHandling = value.u8("filter case info");
        info.outputHandling = value.u8("filter case info");
        info.flags1 = value.u8("filter case info");
        info.flags2 = value.u8("filter case info");
        out.filterCases.push_back(info);
      }
      break;
    // Jumping to the end lets finish() accept the value, so an unknown property is skipped rather
    // than refused.
    default: value.at = value.bytes.size();  // a property this reader does not know
  }
}

// The order of the reads is the encoding itself, here and in the decoders below; swapping two
// lines would misread the data.
TerminologyParameter decodeParameter(ByteReader& in) {
  TerminologyParameter parameter;
  parameter.name = in.text("parameter name");
  parameter.key = in.code("parameter key");
  parameter.type = in.code("parameter type");
  parameter.description = in.text("parameter description");
  parameter.flags = in.u16("parameter flags");
  return parameter;
}

TerminologyEvent decodeEvent(ByteReader& in) {
  TerminologyEvent event;
  event.name = in.text("event name");
  event.description = in.text("event description");
  event.classId = in.code("event class");
  event.eventId = in.code("event id");
  event.replyType = in.code("reply type");
  event.replyDescription = in.text("reply description");
  event.replyFlags = in.u16("reply flags");
  event.directType = in.code("direct parameter type");
  event.directDescription = in.text("direct parameter description");
  event.directFlags = in.u16("direct parameter flags");
  const uint16_t count = in.u16("parameter count");
  // A damaged count can claim up to 65535 parameters; the failed() test ends the loop at the first
  // one that cannot be read.
  for (uint16_t i = 0; i < count && !in.failed(); ++i) event.parameters.push_back(decodeParameter(in));
  return event;
}

TerminologyEnumeration decodeEnumeration(ByteReader& in) {
  TerminologyEnumeration enumeration;
  enumeration.type = in.code("enumeration type");
  const uint16_t count = in.u16("enumerator count");
  for (uint16_t i = 0; i < count && !in.failed(); ++i) {
    TerminologyEnumerator enumerator;
    enumerator.name = in.text("enumerator name");
    enumerator.code = in.code("enumerator code");
    enumerator.description = in.text("enumerator description");
    enumeration.enumerators.push_back(std::move(enumerator));
  }
  return enumeration;
}

TerminologySuite decodeSuite(ByteReader& in) {
  TerminologySuite suite;
  suite.name = in.text("suite name");
  suite.description = in.text("suite description");
  suite.id = in.code("suite id");
  suite.level = in.i16("suite level");
  suite.version = in.i16("suite version");
  const uint16_t events = in.u16("event count");
  for (uint16_t i = 0; i < events && !in.failed(); ++i) suite.events.push_back(decodeEvent(in));
  // Both counts take up space in the encoding and must be read even though only zero is accepted.
  // If the first is refused, the second reads as 0 and the first message stands.
  if (in.u16("class count") != 0) in.fail("classes are not part of this encoding");
  if (in.u16("comparison count") != 0) in.fail("comparison operators are not part of this encoding");
  const uint16_t enumerations = in.u16("enumeration count");
  for (uint16_t i = 0; i < enumerations && !in.failed(); ++i) suite.enumerations.push_back(decodeEnumeration(in));
  return suite;
}

}  // namespace

std::string keyText(PiKey key) {
  std::string text;
  // Goes from the high byte down, so the text has the key's own order: 0x41420001 becomes
  // "AB\x00\x01".
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto c = uint8_t(key >> shift);
    if (c >= 0x20 && c < 0x7f) {
      text += char(c);
    } else {
      // Holds the backslash, the x, two hex digits and the terminator.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      text += escaped;
    }
  }
  return text;
}

bool decodeResourceHeader(std::span<const uint8_t> bytes, ResourceHeader& out, std::string& error) {
  ByteReader in(bytes);
  // Comes first because the signature below is read straight from the span, and the body length is
  // found by subtracting the header size.
  if (!in.take(kResourceHeaderSize, "resource header")) {
    error = in.error;
    return false;
  }
  if (std::string_view(reinterpret_cast<const char*>(bytes.data()), 4) != "CVRS") {
    error = "not a resource: the first four bytes are not \"CVRS\"";
    return false;
  }
  // take() did not move the cursor, so the signature is stepped over here.
  in.at = 4;
  const uint16_t version = in.u16("encoding version");
  if (version != kResourceEncodingVersion) {
    error =
        "resource encoding version " + std::to_string(version) + " is not " + std::to_string(kResourceEncodingVersion);
    return false;
  }
  out.id = in.i16("resource id");
  out.type = in.code("resource type");
  out.bodyLength = in.u32("body length");
  // The match must be exact, so extra bytes after the body are refused as well as missing ones.
  if (out.bodyLength != bytes.size() - kResourceHeaderSize) {
    error = "resource body of " + std::to_string(bytes.size() - kResourceHeaderSize) + " bytes where the header says " +
            std::to_string(out.bodyLength);
    return false;
  }
  return true;
}

bool decodePropertyList(std::span<const uint8_t> bytes, PropertyList& out, std::string& error) {
  out = PropertyList{};
  ByteReader in;
  if (!openBody(bytes, kResourcePropertyList, in, error)) return false;
  const uint32_t count = in.u32("property count");
  uint32_t seen = 0;  // one bit per known property that may appear only once
  for (uint32_t i = 0; i < count && !in.failed(); ++i) {
    const PiKey key = in.code("property key");
    const uint32_t length = in.u32("property length");
    // Must come before subspan(), whose behaviour is undefined when the range passes the end.
    if (!in.take(length, "property value")) break;
    ByteReader value(in.bytes.subspan(in.at, length));
    decodeProperty(key, value, out);
    if (!value.finish("property value")) {
      // Set directly because the cursor still stands at the value's start, which the message
      // names; the position inside value.error counts from there.
      in.error = "property " + keyText(key) + " (value at byte " + std::to_string(in.at) + "): " + value.error;
      break;
    }
    in.at += length;
    // Values are padded to a multiple of four, and the stored length leaves the padding out:
    // length 5 has 3 bytes after it, length 8 has none. The last property needs its padding too.
    const size_t padding = (4 - length % 4) % 4;
    if (!in.take(padding, "property padding")) break;
    in.at += padding;

    static constexpr PiKey kOnce[] = {kPropertyKind,           kPropertyName,          kPropertyCategory,
                                      kPropertyVersion,        kPropertyCodeX64,       kPropertyHasTerminology,
                                      kPropertySupportedModes, kPropertyFilterCaseInfo};
    // A key's index in kOnce is its bit in seen. Keys not listed, such as enable info and unknown
    // ones, may repeat.
    for (uint32_t bit = 0; bit < std::size(kOnce); ++bit) {
      if (kOnce[bit] != key) continue;
      if (seen & (1u << bit)) in.fail("property " + keyText(key) + " appears twice");
      seen |= 1u << bit;
    }
  }
  // Also reached after a break: done() then reports the error already in the reader.
  return done(in, "property list", error);
}

bool decodeTerminology(std::span<const uint8_t> bytes, Terminology& out, std::string& error) {
  out = Terminology{};
  ByteReader in;
  if (!openBody(bytes, kResourceTerminology, in, error)) return false;
  // This word and the format version are stored for the caller and not checked here.
  out.leading = in.u16("terminology leading word");
  out.formatMajor = in.u8("terminology format version");
  out.formatMinor = in.u8("terminology format version");
  out.language = in.i16("terminology language");
  out.script = in.i16("terminology script");
  const uint16_t suites = in.u16("suite count");
  for (uint16_t i = 0; i < suites && !in.failed(); ++i) out.suites.push_back(decodeSuite(in));
  return done(in, "terminology", error);
}

}  // namespace corvantix
