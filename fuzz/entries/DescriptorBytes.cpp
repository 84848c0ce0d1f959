/*
 * Turns fuzzer bytes into a descriptor run and a run back into seed bytes. Decoding accepts input
 * of any length: choices are reduced by modulo and missing bytes read as zero. The two directions
 * share the key and code lists, and a byte is a position in them, so reordering a list changes
 * what stored inputs mean. Each branch of the encoder must write its fields in the order the
 * decoder takes them.
 */
#include "fuzz/entries/DescriptorBytes.h"

#include <cstring>
#include <iterator>

#include "resources/ScriptingParameterTable.h"

namespace corvantix::hosts {

namespace {

enum TypeChoice : uint8_t { kInteger, kFloat, kBoolean, kEnumerated, kRawType, kTypeChoices };

// Both enumerations' codes, then the code written for a value outside them.
std::vector<PiKey> enumerationCodes() {
  std::vector<PiKey> codes;
  for (const ScriptingEnumeration& enumeration : kScriptingEnumerations)
    for (const ScriptingEnumerator& enumerator : enumeration.enumerators) codes.push_back(enumerator.code);
  codes.push_back(kScriptingNoCode);
  return codes;
}

struct InputReader {
  std::span<const uint8_t> bytes;
  std::size_t at = 0;
  bool cut = false;

  template <class T>
  T take() {
    T value{};
    // The subtraction cannot wrap, as the position never passes the end. A short read uses up the
    // rest, which makes more() false and ends the decoding loop. The cut flag is never cleared.
    if (bytes.size() - at < sizeof(T)) {
      cut = true;
      at = bytes.size();
      return value;
    }
    // Copies in the machine's byte order, as put does, so the little-endian format relies on a
    // little-endian machine.
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    at += sizeof(T);
    return value;
  }
  bool more() const { return at < bytes.size(); }

  PiKey indexedOrRaw(std::span<const PiKey> known) {
    const uint8_t choice = take<uint8_t>();
    // The list must not be empty. With two known keys, byte 5 picks 5 % 2 = 1, while a byte from
    // 0xF0 up is followed by four raw bytes.
    return choice < kRawKey ? known[choice % known.size()] : take<uint32_t>();
  }
};

template <class T>
void put(std::vector<uint8_t>& out, T value) {
  uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.insert(out.end(), std::begin(bytes), std::end(bytes));
}

void putIndexedOrRaw(std::vector<uint8_t>& out, std::span<const PiKey> known, PiKey key) {
  // Only indices below kRawKey can be written, since larger bytes announce a raw key. A match
  // costs one byte, a raw key five. Of equal entries the first is used.
  for (std::size_t i = 0; i < known.size() && i < kRawKey; ++i) {
    if (known[i] == key) {
      put<uint8_t>(out, uint8_t(i));
      return;
    }
  }
  put<uint8_t>(out, kRawKey);
  put<uint32_t>(out, key);
}

const std::vector<PiKey>& parameterKeys() {
  // The last element of the key array is left out.
  static const std::vector<PiKey> keys(kScriptingKeyArray.begin(), kScriptingKeyArray.end() - 1);
  return keys;
}
const std::vector<PiKey>& codes() {
  static const std::vector<PiKey> all = enumerationCodes();
  return all;
}
constexpr PiKey kEnumerationTypes[] = {kSunTypeEnumerationType, kGlueEnumerationType};

}  // namespace

FuzzDescriptorRun decodeDescriptorRun(std::span<const uint8_t> input) {
  InputReader in{input};
  FuzzDescriptorRun run;
  // Empty input gives the first mode, play state 0 and no values.
  run.imageMode = kFuzzDocumentModes[in.take<uint8_t>() % std::size(kFuzzDocumentModes)];
  run.playInfo = in.take<uint8_t>() % 3;
  while (in.more()) {
    DescriptorValue value;
    value.key = in.indexedOrRaw(parameterKeys());
    switch (in.take<uint8_t>() % kTypeChoices) {
      case kInteger:
        value.type = kPiTypeInteger;
        value.integer = in.take<int32_t>();
        break;
      case kFloat:
        value.type = kPiTypeFloat;
        value.number = in.take<double>();
        break;
      case kBoolean:
        value.type = kPiTypeBoolean;
        value.integer = in.take<uint8_t>();
        break;
      case kEnumerated:
        value.type = kPiTypeEnumerated;
        value.enumType = in.indexedOrRaw(kEnumerationTypes);
        value.enumValue = in.indexedOrRaw(codes());
        break;
      default:
        value.type = in.take<uint32_t>();
        value.integer = in.take<int32_t>();
        value.number = in.take<double>();
        break;
    }
    // A value that ran out of bytes has zeros in place of real data, so it is not kept.
    if (!in.cut) run.values.push_back(value);
  }
  return run;
}

std::vector<uint8_t> encodeDescriptorRun(const FuzzDescriptorRun& run) {
  std::vector<uint8_t> out;
  // The mode has to be one of kFuzzDocumentModes; otherwise no byte is written and the decoder
  // would take the play state for the document.
  for (std::size_t i = 0; i < std::size(kFuzzDocumentModes); ++i)
    if (kFuzzDocumentModes[i] == run.imageMode) put<uint8_t>(out, uint8_t(i));
  put<uint8_t>(out, uint8_t(run.playInfo));
  for (const DescriptorValue& value : run.values) {
    putIndexedOrRaw(out, parameterKeys(), value.key);
    if (value.type == kPiTypeInteger) {
      put<uint8_t>(out, kInteger);
      put<int32_t>(out, value.integer);
    } else if (value.type == kPiTypeFloat) {
      put<uint8_t>(out, kFloat);
      put<double>(out, value.number);
    } else if (value.type == kPiTypeBoolean) {
      put<uint8_t>(out, kBoolean);
      // Only the low byte is kept, so a boolean holding 256 reads back as 0.
      put<uint8_t>(out, uint8_t(value.integer));
    } else if (value.type == kPiTypeEnumerated) {
      put<uint8_t>(out, kEnumerated);
      putIndexedOrRaw(out, kEnumerationTypes, value.enumType);
      putIndexedOrRaw(out, codes(), value.enumValue);
    } else {
      put<uint8_t>(out, kRawType);
      put<uint32_t>(out, value.type);
      put<int32_t>(out, value.integer);
      put<double>(out, value.number);
    }
  }
  return out;
}

}  // namespace corvantix::hosts
