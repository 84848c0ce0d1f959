// Compile-time writer of the resource encoding described in ResourceFormat.h. Every piece is
// written twice, first into a counter and then into the bytes, so that each length is known
// before its contents:
//
//   constexpr auto bytes = encodeResource<kResourcePropertyList, 16000>([](auto& out) { ... });
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pluginapi/ResourceFormat.h"

namespace corvantix {

struct ResourceCounter {
  size_t size = 0;
  constexpr void put(uint8_t) { ++size; }
};

template <size_t N>
struct ResourceFiller {
  std::array<uint8_t, N>* bytes;
  size_t at = 0;
  constexpr void put(uint8_t byte) { (*bytes)[at++] = byte; }
};

template <class Sink>
constexpr void putU8(Sink& out, uint8_t value) {
  out.put(value);
}
template <class Sink>
constexpr void putU16(Sink& out, uint16_t value) {
  out.put(uint8_t(value));
  out.put(uint8_t(value >> 8));
}
template <class Sink>
constexpr void putU32(Sink& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.put(uint8_t(value >> shift));
}
template <class Sink>
constexpr void putI16(Sink& out, int16_t value) {
  putU16(out, uint16_t(value));
}
template <class Sink>
constexpr void putI32(Sink& out, int32_t value) {
  putU32(out, uint32_t(value));
}
template <class Sink>
constexpr void putCode(Sink& out, PiKey code) {
  putU32(out, code);
}
template <class Sink>
constexpr void putText(Sink& out, std::string_view text) {
  putU16(out, uint16_t(text.size()));
  for (char c : text) out.put(uint8_t(c));
}

template <class Body>
constexpr size_t measure(Body body) {
  ResourceCounter counter;
  body(counter);
  return counter.size;
}

// One property of a property list: key, value length, value, padding to four bytes.
template <class Sink, class Body>
constexpr void putProperty(Sink& out, PiKey key, Body body) {
  const size_t length = measure(body);
  putCode(out, key);
  putU32(out, uint32_t(length));
  body(out);
  for (size_t pad = length; pad % 4 != 0; ++pad) out.put(0);
}

template <class Sink, class Body>
constexpr void putResource(Sink& out, PiKey type, int16_t id, Body body) {
  for (char c : std::string_view("CVRS")) out.put(uint8_t(c));
  putU16(out, kResourceEncodingVersion);
  putI16(out, id);
  putCode(out, type);
  putU32(out, uint32_t(measure(body)));
  body(out);
}

// The whole resource as constant bytes. Body must be a lambda without captures.
template <PiKey Type, int16_t Id, class Body>
consteval auto encodeResource(Body) {
  constexpr size_t size = measure([](auto& out) { putResource(out, Type, Id, Body{}); });
  std::array<uint8_t, size> bytes{};
  ResourceFiller<size> filler{&bytes};
  putResource(filler, Type, Id, Body{});
  return bytes;
}

}  // namespace corvantix
