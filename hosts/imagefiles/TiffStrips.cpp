/*
 * Turns an image's rows into separately deflated TIFF strips and hands them over in strip order.
 * For each strip, compressStrip fetches the rows through the caller's callback, applies the
 * predictor in place and leaves the zlib stream in that strip's slot; writeStrip then passes the
 * slot's bytes on and frees them. The two share the slots, a failure flag per strip and the
 * cancelled flag. Prediction starts afresh in each row, so no strip needs another's data.
 */
#include "hosts/imagefiles/TiffStrips.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "hosts/imagefiles/ParallelWork.h"

namespace corvantix::hosts {

namespace {

constexpr size_t kStripBytes = size_t(1) << 20;

// Each sample less the same sample of the pixel before, in the sample's own width.
template <typename Sample>
void differenceHorizontally(uint8_t* row, size_t samples, size_t stride) {
  // Runs from the end so that the sample to the left still holds its original value when it is
  // subtracted. With a stride of 1, the bytes 10, 13, 11 become 10, 3, 254: differences wrap, and
  // the first pixel stays as it is.
  for (size_t i = samples; i-- > stride;) {
    Sample value, left;
    std::memcpy(&value, row + i * sizeof(Sample), sizeof value);
    std::memcpy(&left, row + (i - stride) * sizeof(Sample), sizeof left);
    value = Sample(value - left);
    std::memcpy(row + i * sizeof(Sample), &value, sizeof value);
  }
}

// The floating-point predictor: the row's bytes regrouped by significance, most significant
// first, then each byte less the one a pixel before. `scratch` holds a row.
void predictFloats(uint8_t* row, size_t rowBytes, size_t stride, uint8_t* scratch) {
  const size_t samples = rowBytes / 4;
  std::memcpy(scratch, row, rowBytes);
  for (size_t i = 0; i < samples; ++i)
    for (size_t byte = 0; byte < 4; ++byte) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
      row[byte * samples + i] = scratch[4 * i + byte];
#else
      // Two little-endian floats a0 a1 a2 a3 b0 b1 b2 b3 become a3 b3 a2 b2 a1 b1 a0 b0.
      row[(3 - byte) * samples + i] = scratch[4 * i + byte];
#endif
    }
  differenceHorizontally<uint8_t>(row, rowBytes, stride);
}

}  // namespace

// A 3000-byte row gives 349 rows; a row longer than kStripBytes still gets a strip of one.
uint32_t tiffRowsPerStrip(size_t rowBytes) {
  return uint32_t(std::max<size_t>(1, kStripBytes / std::max<size_t>(rowBytes, 1)));
}

std::string deflateTiffStrips(const TiffRowSource& rows, uint32_t rowsPerStrip, ImageCompression compression,
                              const std::function<bool(uint32_t strip, const uint8_t* bytes, size_t count)>& write) {
  const int level = compression == ImageCompression::small ? 9 : 4;
  // Rounded up to count a shorter last strip: 1000 rows at 349 per strip make 3 strips, the last
  // of 302 rows.
  const size_t count = (size_t(rows.height) + rowsPerStrip - 1) / rowsPerStrip;
  std::atomic<bool> cancelled{false};
  // Set on whichever thread writes, so it holds only texts that need no allocation.
  const char* problem = nullptr;
  try {
    std::vector<std::vector<uint8_t>> strips(count);
    // Not vector<bool>, which packs flags together so that threads could not set neighbouring ones
    // independently.
    std::vector<char> failed(count, 0);
    const auto compressStrip = [&](size_t strip) {
      if (cancelled || (rows.cancelled && rows.cancelled())) {
        cancelled = true;
        return;
      }
      try {
        const uint32_t first = uint32_t(strip) * rowsPerStrip, end = std::min(rows.height, first + rowsPerStrip);
        std::vector<uint8_t> raw(size_t(end - first) * rows.rowBytes), scratch(rows.rowBytes);
        const size_t stride = size_t(rows.samplesPerPixel);
        for (uint32_t y = first; y < end; ++y) {
          uint8_t* row = raw.data() + size_t(y - first) * rows.rowBytes;
          rows.row(rows.context, y, row);
          if (rows.sampleBytes == 4)
            predictFloats(row, rows.rowBytes, stride, scratch.data());
          else if (rows.sampleBytes == 2)
            differenceHorizontally<uint16_t>(row, rows.rowBytes / 2, stride);
          else
            differenceHorizontally<uint8_t>(row, rows.rowBytes, stride);
        }
        std::vector<uint8_t>& out = strips[strip];
        uLongf size = compressBound(uLong(raw.size()));
        out.resize(size);
        if (compress2(out.data(), &size, raw.data(), uLong(raw.size()), level) != Z_OK) {
          failed[strip] = 1;
          return;
        }
        out.resize(size);
      } catch (const std::bad_alloc&) {
        failed[strip] = 1;
      }
    };
    // Cancellation is checked first: a strip skipped for it has no failure flag and would
    // otherwise be handed over empty.
    const auto writeStrip = [&](size_t strip) {
      if (cancelled)
        problem = kWriteCancelled;
      else if (failed[strip])
        problem = "not enough memory to compress the image";
      else if (!write(uint32_t(strip), strips[strip].data(), strips[strip].size()))
        problem = kStripNotWritten;
      // The swap releases the buffer's memory; clear() would keep its capacity.
      std::vector<uint8_t>().swap(strips[strip]);
      return problem == nullptr;
    };
    // Strips in work and written ones waiting for a slow strip before them: a few per processor.
    if (!runInParallelInOrder(count, 2 * usableProcessors(), compressStrip, writeStrip) && !problem)
      problem = cancelled ? kWriteCancelled : "not enough memory to compress the image";
  } catch (const std::bad_alloc&) {
    return "not enough memory to compress the image";
  }
  return problem ? problem : "";
}

}  // namespace corvantix::hosts
