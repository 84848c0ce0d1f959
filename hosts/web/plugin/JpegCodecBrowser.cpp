// The browser build has no libjpeg: the page codes JPEG streams with the browser's own codecs
// (web/jpeg-codec.js). The thread that needs one (the plug-in's, or a worker thread making a
// catalog's pictures) asks on the page's codec channel and waits, as the dialogs wait for their
// input, until the page has written the answer into the reply area below, in memory the page
// shares with this module. Without a page attached (served without cross-origin isolation, or
// none at all) there is no codec, and a settings file is written without a thumbnail.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "settings/JpegCodec.h"
#include "settings/MakerInfo.h"

namespace corvantix {

namespace {

constexpr std::size_t kMaxSegmentPayload = 65533;
constexpr int kMaxSide = 65500;
// A page that does not answer in time counts as a failed coding.
constexpr double kReplyTimeoutMs = 10000;
// In the module's static memory, which the page's view of it always reaches: memory grown
// later is a buffer the page was never handed. Streams and pictures larger than this (a
// catalog's pictures are small) are not coded.
constexpr std::size_t kReplyBytes = std::size_t(4) << 20;

struct Reply {
  std::mutex lock;               // one request at a time
  alignas(16) int32_t state[4];  // 0 waiting, 1 answered, 2 failed; length; columns; rows
  alignas(16) uint8_t bytes[kReplyBytes];
  char page[64];  // the attached page's token, empty before
};

Reply reply;

// The bodies are JavaScript.
// clang-format off
// Only the page whose token the request carries answers it: another tab of the same site
// hears the channel too, but holds other memory.
EM_JS(void, postCodecRequest,
      (const char* token, int encode, const uint8_t* bytes, int count, int width, int height, int quality,
       int32_t* state, uint8_t* out, int capacity), {
  const channel = new BroadcastChannel("corvantix-jpeg");
  channel.postMessage({token : UTF8ToString(token), kind : encode ? "encode" : "decode",
                       bytes : new Uint8Array(wasmMemory.buffer).slice(bytes, bytes + count), width, height,
                       quality, state, out, capacity});
  channel.close();
});

EM_JS(void, waitForCodecReply, (int32_t* state, double timeoutMs), {
  Atomics.wait(new Int32Array(wasmMemory.buffer, state, 1), 0, 0, timeoutMs);
});
// clang-format on

// The answer's length in reply.bytes, or -1; columns and rows as the page gives them.
int askPage(bool encode, const uint8_t* bytes, std::size_t count, int width, int height, int quality,
            std::size_t capacity, int32_t& columns, int32_t& rows) {
  if (reply.page[0] == '\0' || capacity > kReplyBytes || count > std::size_t(INT32_MAX)) return -1;
  __atomic_store_n(&reply.state[0], 0, __ATOMIC_SEQ_CST);
  postCodecRequest(reply.page, encode ? 1 : 0, bytes, int(count), width, height, quality, reply.state, reply.bytes,
                   int(capacity));
  waitForCodecReply(reply.state, kReplyTimeoutMs);
  if (__atomic_load_n(&reply.state[0], __ATOMIC_SEQ_CST) != 1) {
    // A late answer must not land in the next request's reply.
    reply.page[0] = '\0';
    return -1;
  }
  const int32_t length = reply.state[1];
  if (length < 0 || std::size_t(length) > capacity) return -1;
  columns = reply.state[2];
  rows = reply.state[3];
  return length;
}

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
  const std::lock_guard<std::mutex> one(reply.lock);
  int32_t columns = 0, rows = 0;
  const int length = askPage(true, rgb, std::size_t(width) * std::size_t(height) * 3, width, height, quality,
                             std::min(capacity, kReplyBytes), columns, rows);
  if (length <= 0) return 0;
  const std::vector<uint8_t> stream = withSegments(reply.bytes, std::size_t(length), segments);
  if (stream.empty() || stream.size() > capacity) return 0;
  std::memcpy(out, stream.data(), stream.size());
  return stream.size();
}

JpegDecodeResult decompressJpeg(const uint8_t* bytes, std::size_t count, Rgba8Pixels target) {
  if (!bytes || count == 0 || !target.bytes || target.width <= 0 || target.height <= 0) return {0, 0, false};
  const std::size_t size = std::size_t(target.width) * std::size_t(target.height) * 4;
  if (size > kReplyBytes) return {0, 0, false};
  const std::lock_guard<std::mutex> one(reply.lock);
  // The page writes over what the target holds only where the picture reaches.
  std::memcpy(reply.bytes, target.bytes, size);
  int32_t columns = 0, rows = 0;
  if (askPage(false, bytes, count, target.width, target.height, 0, size, columns, rows) < 0) return {0, 0, false};
  std::memcpy(target.bytes, reply.bytes, size);
  return {columns, rows, true};
}

}  // namespace corvantix

// The page's token, once it shares memory with this module (render-worker.js).
extern "C" EMSCRIPTEN_KEEPALIVE void corvantixAttachCodecPage(const char* token) {
  const std::lock_guard<std::mutex> one(corvantix::reply.lock);
  std::strncpy(corvantix::reply.page, token, sizeof corvantix::reply.page - 1);
  corvantix::reply.page[sizeof corvantix::reply.page - 1] = '\0';
}
