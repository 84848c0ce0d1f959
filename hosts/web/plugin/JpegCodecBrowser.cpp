// The browser build has no libjpeg: the page codes JPEG streams with the browser's own codecs
// (web/jpeg-codec.js). This worker asks it and waits on a reply buffer shared with it, as the
// dialogs wait for their input; without a page that shares memory there is no codec, and a
// settings file is written without a thumbnail.
#include <emscripten/emscripten.h>

#include <cstring>
#include <vector>

#include "settings/JpegCodec.h"
#include "settings/MakerInfo.h"

namespace corvantix {

namespace {

constexpr std::size_t kMaxSegmentPayload = 65533;
constexpr int kMaxSide = 65500;
constexpr double kReplyTimeoutMs = 20000;

// The bodies are JavaScript.
// clang-format off
// Sends `count` bytes to the page and copies its answer into out; the answer's length, or -1.
// shape receives the two numbers the page gives with it (a decoded picture's size).
EM_JS(int, askPageCodec,
      (int encode, const uint8_t* bytes, int count, int width, int height, int quality, uint8_t* out, int capacity,
       int32_t* shape, double timeoutMs), {
  if ((typeof ENVIRONMENT_IS_PTHREAD !== "undefined" && ENVIRONMENT_IS_PTHREAD) || !self.corvantixInput) return -1;
  const reply = new SharedArrayBuffer(16 + capacity);
  const state = new Int32Array(reply, 0, 4);
  const input = new Uint8Array(wasmMemory.buffer).slice(bytes, bytes + count);
  // A decode writes over what the target holds only where the picture reaches.
  if (!encode) new Uint8Array(reply, 16, capacity).set(new Uint8Array(wasmMemory.buffer, out, capacity));
  self.postMessage({codec : {kind : encode ? "encode" : "decode", bytes : input, width, height, quality, reply}},
                   [input.buffer]);
  Atomics.wait(state, 0, 0, timeoutMs);
  if (Atomics.load(state, 0) !== 1) return -1;
  const length = state[1];
  if (length < 0 || length > capacity) return -1;
  new Uint8Array(wasmMemory.buffer).set(new Uint8Array(reply, 16, length), out);
  HEAP32[shape >> 2] = state[2];
  HEAP32[(shape >> 2) + 1] = state[3];
  return length;
});
// clang-format on

void appendSegment(std::vector<uint8_t>& stream, uint8_t marker, const uint8_t* payload, std::size_t size) {
  if (!payload || size == 0) return;
  const std::size_t length = size + 2;
  stream.insert(stream.end(), {0xFF, marker, uint8_t(length >> 8), uint8_t(length & 0xFF)});
  stream.insert(stream.end(), payload, payload + size);
}

// The browser's stream with the segments every JPEG of the plug-in carries, after its JFIF
// header, as libjpeg's writer places them; empty when the stream does not start as a JPEG.
std::vector<uint8_t> withSegments(const uint8_t* jpeg, std::size_t size, const JpegSegments& segments) {
  if (size < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return {};
  std::size_t at = 2;
  while (at + 4 <= size && jpeg[at] == 0xFF && jpeg[at + 1] == 0xE0) at += 2 + ((jpeg[at + 2] << 8) | jpeg[at + 3]);
  if (at > size) return {};
  std::vector<uint8_t> stream(jpeg, jpeg + at);
  appendSegment(stream, 0xFE, reinterpret_cast<const uint8_t*>(kMakerWebsite), std::strlen(kMakerWebsite) + 1);
  appendSegment(stream, 0xE1, segments.exif, segments.exifSize);
  appendSegment(stream, 0xED, segments.iptc, segments.iptcSize);
  stream.insert(stream.end(), jpeg + at, jpeg + size);
  return stream;
}

}  // namespace

std::size_t compressJpeg(const uint8_t* rgb, int width, int height, int quality, const JpegSegments& segments,
                         uint8_t* out, std::size_t capacity) {
  if (!rgb || !out || capacity == 0 || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      segments.exifSize > kMaxSegmentPayload || segments.iptcSize > kMaxSegmentPayload)
    return 0;
  const std::size_t pixels = std::size_t(width) * std::size_t(height);
  if (pixels * 3 > std::size_t(INT32_MAX) || capacity > std::size_t(INT32_MAX) - 16) return 0;
  std::vector<uint8_t> encoded(capacity);
  int32_t shape[2] = {};
  const int length = askPageCodec(1, rgb, int(pixels * 3), width, height, quality, encoded.data(), int(capacity), shape,
                                  kReplyTimeoutMs);
  if (length <= 0) return 0;
  const std::vector<uint8_t> stream = withSegments(encoded.data(), std::size_t(length), segments);
  if (stream.empty() || stream.size() > capacity) return 0;
  std::memcpy(out, stream.data(), stream.size());
  return stream.size();
}

JpegDecodeResult decompressJpeg(const uint8_t* bytes, std::size_t count, Rgba8Pixels target) {
  if (!bytes || count == 0 || count > std::size_t(INT32_MAX) || !target.bytes || target.width <= 0 ||
      target.height <= 0)
    return {0, 0, false};
  const std::size_t size = std::size_t(target.width) * std::size_t(target.height) * 4;
  if (size > std::size_t(INT32_MAX) - 16) return {0, 0, false};
  int32_t shape[2] = {};
  if (askPageCodec(0, bytes, int(count), target.width, target.height, 0, target.bytes, int(size), shape,
                   kReplyTimeoutMs) < 0)
    return {0, 0, false};
  return {shape[0], shape[1], true};
}

}  // namespace corvantix
