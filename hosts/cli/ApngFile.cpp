/*
 * Writes an animated PNG one frame at a time. startApng writes the signature and the header chunks
 * with the promised frame count, addApngFrame adds a control chunk and the deflated image data,
 * and finishApng writes the end chunk, corrects the count and closes the file. The calls must come
 * in that order on one ApngFile, which carries the open file, the frame shape, the delay and the
 * sequence number that runs through the fcTL and fdAT chunks.
 */
#include "hosts/cli/ApngFile.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "hosts/engine/SixteenBitSamples.h"
#include "hosts/imagefiles/PngImageData.h"

namespace corvantix::hosts {

namespace {

constexpr uint8_t kSignature[] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
// Where acTL's frame count lies: after the signature, the whole IHDR chunk and acTL's length and type.
constexpr long kFrameCountOffset = 8 + 25 + 8;

void putBigEndian(std::vector<uint8_t>& bytes, uint32_t value, int size = 4) {
  for (int shift = (size - 1) * 8; shift >= 0; shift -= 8) bytes.push_back(uint8_t(value >> shift));
}

uint32_t bigEndianAt(const uint8_t* bytes) {
  return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

std::vector<uint8_t> chunk(const char* type, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> bytes;
  putBigEndian(bytes, uint32_t(data.size()));
  bytes.insert(bytes.end(), type, type + 4);
  bytes.insert(bytes.end(), data.begin(), data.end());
  // The checksum covers the type and the data but not the length, hence the start 4 bytes in and
  // the 4 added to the count.
  putBigEndian(bytes, uint32_t(crc32(0, bytes.data() + 4, uInt(data.size() + 4))));
  return bytes;
}

bool writeBytes(ApngFile& apng, const std::vector<uint8_t>& bytes, std::string& error) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), apng.file) == bytes.size()) return true;
  error = std::string("cannot write the animated PNG (") + std::strerror(errno) + ")";
  return false;
}

std::vector<uint8_t> actlData(uint32_t frames) {
  std::vector<uint8_t> data;
  putBigEndian(data, frames);
  putBigEndian(data, 0);  // plays: forever
  return data;
}

// A row as the file holds it: 16-bit samples on the file's scale, most significant byte first.
void fileRow(const void* context, uint32_t y, uint8_t* to) {
  const EngineDocument& document = *static_cast<const EngineDocument*>(context);
  const size_t rowBytes = size_t(documentRowBytes(document));
  const uint8_t* from = document.pixels.data() + size_t(y) * rowBytes;
  if (document.depth == 8) {
    std::memcpy(to, from, rowBytes);
    return;
  }
  for (size_t i = 0; i + 1 < rowBytes; i += 2) {
    uint16_t value;
    std::memcpy(&value, from + i, sizeof value);
    value = fileSampleFromHost16(value);
    to[i] = uint8_t(value >> 8);
    to[i + 1] = uint8_t(value);
  }
}

// Frames run at 1/fps seconds each, as whole numbers: 1/24, or 1000/29970 for 29.97.
void setDelay(ApngFile& apng, double framesPerSecond) {
  // A whole rate such as 24 gives 1/24; 29.97 is not whole and gives 1000/29970. Both fields hold
  // 16 bits, so a fractional rate above 65.535 is held at 65535/1000.
  if (framesPerSecond == std::floor(framesPerSecond) && framesPerSecond <= 65535) {
    apng.delayNumerator = 1;
    apng.delayDenominator = uint16_t(framesPerSecond);
  } else {
    apng.delayNumerator = 1000;
    apng.delayDenominator = uint16_t(std::clamp(std::lround(framesPerSecond * 1000), 1L, 65535L));
  }
}

// Takes the next sequence number on each call, so the result must be written once, before the
// frame's image data. The two zeros after the size are the offsets: a frame covers the whole
// canvas.
std::vector<uint8_t> frameControl(ApngFile& apng) {
  std::vector<uint8_t> data;
  putBigEndian(data, apng.sequence++);
  putBigEndian(data, uint32_t(apng.shape.width));
  putBigEndian(data, uint32_t(apng.shape.height));
  putBigEndian(data, 0);
  putBigEndian(data, 0);
  putBigEndian(data, apng.delayNumerator, 2);
  putBigEndian(data, apng.delayDenominator, 2);
  data.push_back(0);  // dispose: none
  data.push_back(0);  // blend: source
  return data;
}

std::vector<uint8_t> profileChunk(const std::vector<uint8_t>& profile) {
  uLongf size = compressBound(uLong(profile.size()));
  std::vector<uint8_t> data{'I', 'C', 'C', 0, 0};
  const size_t header = data.size();
  // Room for the worst case; compress2 then sets size to the bytes used and the second resize cuts
  // the rest. A failed compression returns nothing, so the file is written without a profile.
  data.resize(header + size);
  if (compress2(data.data() + header, &size, profile.data(), uLong(profile.size()), 9) != Z_OK) return {};
  data.resize(header + size);
  return chunk("iCCP", data);
}

}  // namespace

ApngFile::~ApngFile() {
  if (file) std::fclose(file);
}

bool startApng(const std::string& path, const EngineDocument& first, uint32_t frames, double framesPerSecond,
               ImageCompression compression, ApngFile& apng, std::string& error) {
  apng.shape = first;
  apng.shape.pixels = {};
  apng.shape.mask = {};
  apng.compression = compression;
  setDelay(apng, framesPerSecond);
  apng.file = std::fopen(path.c_str(), "wb");
  if (!apng.file) {
    error = std::string("cannot create the file (") + std::strerror(errno) + ")";
    return false;
  }
  static constexpr uint8_t kColourTypes[2][2] = {{0, 4}, {2, 6}};
  std::vector<uint8_t> header;
  putBigEndian(header, uint32_t(first.width));
  putBigEndian(header, uint32_t(first.height));
  header.push_back(uint8_t(first.depth));
  // Row by grey or colour, column by alpha: grey 0, grey with alpha 4, RGB 2, RGBA 6.
  header.push_back(kColourTypes[first.colourPlanes == 3][first.transparency]);
  header.insert(header.end(), {0, 0, 0});
  std::vector<uint8_t> bytes(std::begin(kSignature), std::end(kSignature));
  // acTL must follow IHDR directly, since finishApng finds it again at a fixed offset; the
  // profile, whose length varies, comes after it.
  for (const std::vector<uint8_t>& part :
       {chunk("IHDR", header), chunk("acTL", actlData(frames)),
        first.iccProfile.empty() ? std::vector<uint8_t>{} : profileChunk(first.iccProfile)})
    bytes.insert(bytes.end(), part.begin(), part.end());
  return writeBytes(apng, bytes, error);
}

bool addApngFrame(ApngFile& apng, const EngineDocument& frame, std::string& error) {
  const PngRowSource rows{uint32_t(frame.height), size_t(documentRowBytes(frame)),
                          documentPlanes(frame) * (frame.depth / 8), fileRow, &frame};
  if (!writeBytes(apng, chunk("fcTL", frameControl(apng)), error)) return false;
  // Called on the deflating threads, where nothing may throw.
  bool outOfMemory = false;
  const auto writeIdat = [&apng, &error, &outOfMemory](const uint8_t* idat, size_t count) noexcept {
    try {
      // The first frame's IDAT chunk passes through as it is and takes no sequence number. So the
      // first fcTL has 0, the second frame's fcTL 1 and its first fdAT 2.
      if (apng.framesWritten == 0) return writeBytes(apng, std::vector<uint8_t>(idat, idat + count), error);
      // The same image data as fdAT: a sequence number before it.
      const uint32_t length = bigEndianAt(idat);
      std::vector<uint8_t> data;
      putBigEndian(data, apng.sequence++);
      // Skips the chunk's 8 bytes of length and type and leaves off its checksum, since chunk
      // computes a new one over the new type and number.
      data.insert(data.end(), idat + 8, idat + 8 + length);
      return writeBytes(apng, chunk("fdAT", data), error);
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
      return false;
    }
  };
  if (std::string problem = deflatePngRows(rows, apng.compression, writeIdat); !problem.empty()) {
    if (outOfMemory) error = "not enough memory to write the frame";
    if (error.empty()) error = problem;
    return false;
  }
  ++apng.framesWritten;
  return true;
}

bool finishApng(ApngFile& apng, std::string& error) {
  // The whole acTL chunk is written again, not just the count, as its checksum changes too. It
  // starts at 41 - 8 = 33 and keeps its size, so nothing after it is overwritten.
  const std::vector<uint8_t> count = chunk("acTL", actlData(apng.framesWritten));
  bool written = writeBytes(apng, chunk("IEND", {}), error) &&
                 std::fseek(apng.file, kFrameCountOffset - 8, SEEK_SET) == 0 && writeBytes(apng, count, error);
  // fclose stands first so that the file is closed even after a failed write; clearing the pointer
  // keeps the destructor from closing it twice.
  written = std::fclose(apng.file) == 0 && written;
  apng.file = nullptr;
  if (!written && error.empty()) error = std::string("cannot write the animated PNG (") + std::strerror(errno) + ")";
  return written;
}

}  // namespace corvantix::hosts
