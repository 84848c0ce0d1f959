// The binary resources a plug-in carries (property list, scripting terminology) and the
// one encoding both use. A Linux library has no resource fork, so each resource sits in an
// ELF section of its own named ".rsrc.<type>.<id>" (".rsrc.PiPL.16000"), and a host reads
// it from the file without loading the library.
//
// Encoding, little-endian throughout (a four-character code is a 32-bit integer, so the
// kind '8BFM' appears in the file as the bytes "MFB8"):
//
//   header      "CVRS" | u16 encoding version (1) | i16 resource id | code type | u32 body length
//   text        u16 length | bytes (no terminator)
//
//   property list body ('PiPL'): u32 property count, then per property
//               code key | u32 value length | value | zero padding to a multiple of 4
//     'kind' code                       'name', 'catg' text
//     'vers' u16 major | u16 minor      'i644' text: entry point of the 64-bit x86 code
//     'hstm' i32 version | code class | code event | i16 terminology id | text scope
//     'mode' u16 flags, bit (1 << image mode)
//     'enbl' text: enable expression; may repeat, order kept
//     'fici' per filter case 1 to 7: u8 input | u8 output | u8 flags1 | u8 flags2
//   Unknown properties are skipped; a known one other than 'enbl' may appear once.
//
//   terminology body ('aete'): u16 leading (1) | u8 format major | u8 format minor
//               | i16 language | i16 script | u16 suite count | suites
//     suite     text name | text description | code id | i16 level | i16 version
//               | u16 event count | events | u16 class count (0) | u16 comparison count (0)
//               | u16 enumeration count | enumerations
//     event     text name | text description | code class | code id
//               | code reply type | text reply description | u16 reply flags
//               | code direct type | text direct description | u16 direct flags
//               | u16 parameter count | parameters
//     parameter text name | code key | code type | text description | u16 flags
//     enumeration code type | u16 count | per enumerator: text name | code | text description
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pluginapi/FilterRecord.h"

namespace corvantix {

constexpr uint16_t kResourceEncodingVersion = 1;
constexpr size_t kResourceHeaderSize = 16;

constexpr PiKey kResourcePropertyList = piKey("PiPL");
constexpr PiKey kResourceTerminology = piKey("aete");

constexpr PiKey kPropertyKind = piKey("kind");
constexpr PiKey kPropertyName = piKey("name");
constexpr PiKey kPropertyCategory = piKey("catg");
constexpr PiKey kPropertyVersion = piKey("vers");
constexpr PiKey kPropertyCodeX64 = piKey("i644");
constexpr PiKey kPropertyHasTerminology = piKey("hstm");
constexpr PiKey kPropertySupportedModes = piKey("mode");
constexpr PiKey kPropertyEnableInfo = piKey("enbl");
constexpr PiKey kPropertyFilterCaseInfo = piKey("fici");

constexpr PiKey kPluginKindFilter = piKey("8BFM");
constexpr int kFilterCaseCount = 7;

// flags1 of a filter case entry
constexpr uint8_t kFilterCaseDontCopySource = 0x01;
constexpr uint8_t kFilterCaseWorksWithBlankData = 0x02;
// input or output handling: the filter cannot run in this case
constexpr uint8_t kFilterCaseCannotFilter = 0;

constexpr uint16_t supportedModeFlag(int imageMode) { return uint16_t(1u << imageMode); }

struct FilterCaseInfo {
  uint8_t inputHandling, outputHandling, flags1, flags2;
};

struct TerminologyLink {
  int32_t version = 0;
  PiKey classId = 0, eventId = 0;
  int16_t resourceId = 0;
  std::string scope;
};

struct PropertyList {
  PiKey kind = 0;
  std::string name, category;
  bool hasVersion = false;
  uint16_t versionMajor = 0, versionMinor = 0;
  std::string entryPoint;  // empty: no 64-bit x86 code
  bool hasTerminology = false;
  TerminologyLink terminology;
  bool hasSupportedModes = false;
  uint16_t supportedModes = 0;
  std::vector<std::string> enableInfo;
  std::vector<FilterCaseInfo> filterCases;  // empty or one per filter case
};

struct TerminologyParameter {
  std::string name;
  PiKey key = 0, type = 0;
  std::string description;
  uint16_t flags = 0;
};

struct TerminologyEvent {
  std::string name, description;
  PiKey classId = 0, eventId = 0;
  PiKey replyType = 0;
  std::string replyDescription;
  uint16_t replyFlags = 0;
  PiKey directType = 0;
  std::string directDescription;
  uint16_t directFlags = 0;
  std::vector<TerminologyParameter> parameters;
};

struct TerminologyEnumerator {
  std::string name;
  PiKey code = 0;
  std::string description;
};

struct TerminologyEnumeration {
  PiKey type = 0;
  std::vector<TerminologyEnumerator> enumerators;
};

struct TerminologySuite {
  std::string name, description;
  PiKey id = 0;
  int16_t level = 0, version = 0;
  std::vector<TerminologyEvent> events;
  std::vector<TerminologyEnumeration> enumerations;
};

struct Terminology {
  uint16_t leading = 0;
  uint8_t formatMajor = 0, formatMinor = 0;
  int16_t language = 0, script = 0;
  std::vector<TerminologySuite> suites;
};

struct ResourceHeader {
  PiKey type = 0;
  int16_t id = 0;
  uint32_t bodyLength = 0;
};

// Each decoder checks every length against the bytes it was given. On failure it returns
// false and a text that says what is wrong and where; `out` is then unspecified.
bool decodeResourceHeader(std::span<const uint8_t> bytes, ResourceHeader& out, std::string& error);
bool decodePropertyList(std::span<const uint8_t> bytes, PropertyList& out, std::string& error);
bool decodeTerminology(std::span<const uint8_t> bytes, Terminology& out, std::string& error);

// "8BFM" for the filter kind, with non-printable bytes as \xNN.
std::string keyText(PiKey key);

}  // namespace corvantix
