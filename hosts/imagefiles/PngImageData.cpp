#include "hosts/imagefiles/PngImageData.h"

#include "hosts/imagefiles/ParallelWork.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvantix::hosts {

namespace {

constexpr size_t kBandBytes = size_t(1) << 20;  // filtered bytes a band aims at
constexpr size_t kWindowBytes = 32768;          // what a deflate stream can look back
constexpr int kFilters = 5;                     // none, sub, up, average, Paeth

struct Settings {
  int level, strategy;
  bool adaptive;  // choose each row's filter; otherwise rows go unfiltered
};

// Every kind filters rows as libpng does by default. "fast" deflates at zlib's level 4, the
// lightest of its lazy-matching levels: on photographs and rendered suns its files come within a
// few percent of libpng's default (level 6), in well under half the time; the fast-matching
// levels below it made files 10 to 50 % larger.
Settings settingsFor(ImageCompression compression) {
  switch (compression) {
    case ImageCompression::none: return {0, Z_DEFAULT_STRATEGY, false};
    case ImageCompression::small: return {9, Z_FILTERED, true};
    case ImageCompression::fast: break;
  }
  return {4, Z_FILTERED, true};
}

// Rows are kept behind this many zero bytes, so that the pixel left of the first reads as 0.
constexpr size_t kRowPad = 16;

uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// The five filters of bytes first ... bytes - 1, one at a time; sums[k] adds the filtered bytes
// as signed magnitudes, libpng's measure of how well a filter did.
void filterBytes(const uint8_t* x, const uint8_t* b, size_t bpp, size_t first, size_t bytes, uint8_t* const* f,
                 uint64_t* sums) {
  for (size_t i = first; i < bytes; ++i) {
    const int value = x[i], left = x[i - bpp], up = b[i], corner = b[i - bpp];
    const uint8_t filtered[kFilters] = {uint8_t(value), uint8_t(value - left), uint8_t(value - up),
                                        uint8_t(value - ((left + up) >> 1)), uint8_t(value - paeth(left, up, corner))};
    for (int k = 0; k < kFilters; ++k) {
      f[k][i] = filtered[k];
      sums[k] += uint64_t(std::abs(int(int8_t(filtered[k]))));
    }
  }
}

#if defined(__SSE2__)
// |v| of each byte read as signed, summed into the two halves.
__m128i magnitudeSums(__m128i v) {
  return _mm_sad_epu8(_mm_min_epu8(v, _mm_sub_epi8(_mm_setzero_si128(), v)), _mm_setzero_si128());
}

// Paeth's predictor of eight pixels' bytes in 16-bit lanes.
__m128i paethLanes(__m128i a, __m128i b, __m128i c) {
  const auto magnitude = [](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); };
  const __m128i pa = magnitude(_mm_sub_epi16(b, c)), pb = magnitude(_mm_sub_epi16(a, c));
  const __m128i pc = magnitude(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
  const __m128i takeA = _mm_and_si128(_mm_cmpgt_epi16(_mm_add_epi16(pb, _mm_set1_epi16(1)), pa),
                                      _mm_cmpgt_epi16(_mm_add_epi16(pc, _mm_set1_epi16(1)), pa));
  const __m128i takeB = _mm_cmpgt_epi16(_mm_add_epi16(pc, _mm_set1_epi16(1)), pb);
  const __m128i bOrC = _mm_or_si128(_mm_and_si128(takeB, b), _mm_andnot_si128(takeB, c));
  return _mm_or_si128(_mm_and_si128(takeA, a), _mm_andnot_si128(takeA, bOrC));
}
#endif

// Filters one row against the row above (zeros above the first); both have kRowPad zero bytes
// before them. `out` gets the filter byte and the row; `trial` holds kFilters rows of scratch.
void filterRow(const uint8_t* row, const uint8_t* above, size_t bytes, int pixelBytes, bool adaptive, uint8_t* trial,
               uint8_t* out) {
  if (!adaptive) {
    out[0] = 0;
    std::memcpy(out + 1, row, bytes);
    return;
  }
  const size_t bpp = size_t(pixelBytes);
  uint8_t* f[kFilters];
  for (int k = 0; k < kFilters; ++k) f[k] = trial + size_t(k) * bytes;
  uint64_t sums[kFilters] = {};
  size_t i = 0;
#if defined(__SSE2__)
  __m128i vectorSums[kFilters] = {};
  const __m128i zero = _mm_setzero_si128(), lowBit = _mm_set1_epi8(1);
  for (; i + 16 <= bytes; i += 16) {
    const auto load = [](const uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    const __m128i x = load(row + i), a = load(row + i - bpp), b = load(above + i), c = load(above + i - bpp);
    const __m128i average = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), lowBit));
    const __m128i predicted = _mm_packus_epi16(
        paethLanes(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero)),
        paethLanes(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero)));
    const __m128i filtered[kFilters] = {x, _mm_sub_epi8(x, a), _mm_sub_epi8(x, b), _mm_sub_epi8(x, average),
                                        _mm_sub_epi8(x, predicted)};
    for (int k = 0; k < kFilters; ++k) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(f[k] + i), filtered[k]);
      vectorSums[k] = _mm_add_epi64(vectorSums[k], magnitudeSums(filtered[k]));
    }
  }
  for (int k = 0; k < kFilters; ++k)
    sums[k] = uint64_t(_mm_cvtsi128_si64(vectorSums[k])) +
              uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(vectorSums[k], vectorSums[k])));
#endif
  filterBytes(row, above, bpp, i, bytes, f, sums);
  int best = 0;
  for (int k = 1; k < kFilters; ++k)
    if (sums[k] < sums[best]) best = k;
  out[0] = uint8_t(best);
  std::memcpy(out + 1, f[best], bytes);
}

void putBigEndian32(uint8_t* to, uint32_t value) {
  to[0] = uint8_t(value >> 24);
  to[1] = uint8_t(value >> 16);
  to[2] = uint8_t(value >> 8);
  to[3] = uint8_t(value);
}

// Length, type and CRC around data already in place at chunk + 8.
void closeChunk(uint8_t* chunk, size_t dataBytes) {
  putBigEndian32(chunk, uint32_t(dataBytes));
  constexpr uint8_t kType[4] = {'I', 'D', 'A', 'T'};
  std::memcpy(chunk + 4, kType, sizeof kType);
  const uLong crc = crc32_z(crc32(0, nullptr, 0), chunk + 4, dataBytes + 4);
  putBigEndian32(chunk + 8 + dataBytes, uint32_t(crc));
}

// The two bytes before the deflate data: 32K window, no dictionary, the level's hint.
void zlibHeader(int level, uint8_t* to) {
  const int hint = level <= 1 ? 0 : level <= 5 ? 1 : level == 6 ? 2 : 3;
  const int cmf = 0x78, flg = hint << 6;
  to[0] = uint8_t(cmf);
  to[1] = uint8_t(flg + 31 - (cmf * 256 + flg) % 31);
}

struct Band {
  uint32_t first, end;  // rows
  std::vector<uint8_t> chunk;
  uLong adler;
  size_t filteredBytes;
  bool failed;
  bool cancelled;
};

struct Job {
  const PngRowSource& rows;
  Settings settings;
  std::vector<Band>& bands;
};

bool cancelled(const PngRowSource& rows) { return rows.cancelled && rows.cancelled(); }

// Filters rows first ... end - 1 into `to`, starting from the row above first; false when
// cancelled on the way.
bool filterRows(const PngRowSource& rows, const Settings& settings, uint32_t first, uint32_t end, uint8_t* to,
                std::vector<uint8_t>& scratch) {
  const size_t bytes = rows.rowBytes;
  uint8_t* above = scratch.data() + kRowPad;
  uint8_t* current = above + bytes + kRowPad;
  uint8_t* trial = current + bytes;
  if (first > 0)
    rows.row(rows.context, first - 1, above);
  else
    std::memset(above, 0, bytes);
  for (uint32_t y = first; y < end; ++y, to += bytes + 1) {
    if (cancelled(rows)) return false;
    rows.row(rows.context, y, current);
    filterRow(current, above, bytes, rows.pixelBytes, settings.adaptive, trial, to);
    std::swap(above, current);
  }
  return true;
}

void deflateBand(Job& job, size_t index, std::vector<uint8_t>& filtered, std::vector<uint8_t>& scratch) {
  const PngRowSource& rows = job.rows;
  Band& band = job.bands[index];
  const size_t line = rows.rowBytes + 1;
  // The rows before the band whose filtered bytes its stream may refer back to.
  const uint32_t primer = uint32_t(std::min<size_t>(band.first, (kWindowBytes + line - 1) / line));
  const size_t primerBytes = size_t(primer) * line;
  band.filteredBytes = size_t(band.end - band.first) * line;
  filtered.resize(primerBytes + band.filteredBytes);
  if (!filterRows(rows, job.settings, band.first - primer, band.end, filtered.data(), scratch)) {
    band.cancelled = true;
    return;
  }
  const uint8_t* own = filtered.data() + primerBytes;
  band.adler = adler32_z(adler32(0, nullptr, 0), own, band.filteredBytes);

  z_stream stream{};
  if (deflateInit2(&stream, job.settings.level, Z_DEFLATED, -15, 8, job.settings.strategy) != Z_OK) {
    band.failed = true;
    return;
  }
  // Ended however the band is left: the resize below may run out of memory.
  struct StreamEnd {
    z_stream& stream;
    ~StreamEnd() { deflateEnd(&stream); }
  } const ending{stream};
  const size_t header = index == 0 ? 2 : 0;
  // A full flush ends the band on a byte boundary with at most a few bytes of marker.
  band.chunk.resize(8 + header + deflateBound(&stream, uLong(band.filteredBytes)) + 16 + 4);
  if (header) zlibHeader(job.settings.level, band.chunk.data() + 8);
  if (primerBytes) {
    const size_t window = std::min(primerBytes, kWindowBytes);
    deflateSetDictionary(&stream, own - window, uInt(window));
  }
  stream.next_in = const_cast<uint8_t*>(own);
  stream.avail_in = uInt(band.filteredBytes);
  stream.next_out = band.chunk.data() + 8 + header;
  stream.avail_out = uInt(band.chunk.size() - 8 - header - 4);
  const bool last = index + 1 == job.bands.size();
  const int result = deflate(&stream, last ? Z_FINISH : Z_FULL_FLUSH);
  const size_t dataBytes = header + stream.total_out;
  // Output space left over shows the flush complete.
  if (result != (last ? Z_STREAM_END : Z_OK) || stream.avail_in != 0 || stream.avail_out == 0) {
    band.failed = true;
    return;
  }
  band.chunk.resize(8 + dataBytes + 4);
  closeChunk(band.chunk.data(), dataBytes);
}

void deflateBand(Job& job, size_t index) {
  // Each band has buffers of its own: a few megabytes at a time, whatever the image.
  std::vector<uint8_t> filtered, scratch;
  try {
    scratch.assign(2 * kRowPad + (2 + kFilters) * job.rows.rowBytes, 0);
    deflateBand(job, index, filtered, scratch);
  } catch (const std::bad_alloc&) {
    job.bands[index].failed = true;
  }
}

}  // namespace

std::string deflatePngRows(const PngRowSource& rows, ImageCompression compression,
                           const std::function<bool(const uint8_t* bytes, size_t count)>& write) {
  try {
    const size_t line = rows.rowBytes + 1;
    const uint32_t rowsPerBand = uint32_t(std::max<size_t>(1, kBandBytes / line));
    std::vector<Band> bands;
    for (uint32_t first = 0; first < rows.height; first += rowsPerBand)
      bands.push_back(Band{first, std::min(rows.height, first + rowsPerBand), {}, 0, 0, false, false});
    if (bands.empty()) bands.push_back(Band{0, 0, {}, 0, 0, false, false});
    Job job{rows, settingsFor(compression), bands};
    uLong adler = adler32(0, nullptr, 0);
    // Set on whichever thread writes, so it holds only texts that need no allocation.
    const char* problem = nullptr;
    const auto writeBand = [&](size_t index) {
      Band& band = bands[index];
      if (band.cancelled || cancelled(rows))
        problem = kWriteCancelled;
      else if (band.failed)
        problem = "cannot compress the image (out of memory, or zlib failed)";
      else if (!write(band.chunk.data(), band.chunk.size()))
        problem = kChunkNotWritten;
      if (problem) return false;
      adler = adler32_combine(adler, band.adler, z_off_t(band.filteredBytes));
      std::vector<uint8_t>().swap(band.chunk);
      return true;
    };
    // Bands in work and written ones waiting for a slow band before them: a few per processor.
    const size_t ahead = 2 * usableProcessors();
    if (!runInParallelInOrder(
            bands.size(), ahead, [&job](size_t index) { deflateBand(job, index); }, writeBand))
      return problem ? problem : "not enough memory to compress the image";
    uint8_t trailer[16] = {};
    putBigEndian32(trailer + 8, uint32_t(adler));
    closeChunk(trailer, 4);
    return write(trailer, sizeof trailer) ? "" : kChunkNotWritten;
  } catch (const std::bad_alloc&) {
    return "not enough memory to compress the image";
  }
}

}  // namespace corvantix::hosts
