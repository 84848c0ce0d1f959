/*
 * Reads and writes picture files by picking a codec from a table and wrapping it in the checks
 * that all formats share. Reading goes by the file's first bytes: the matching row gives the
 * reader and its expansion bound, the reader fills a local document, and 16-bit rescaling and
 * metadata follow before the caller's objects change. Writing goes by the format asked for or the
 * extension, and refuses a document that is malformed or that the format cannot hold before the
 * codec runs. The size checks, allocation and 16-bit row conversion used by codecs live here too.
 * Calls share constant tables only.
 */
#include "hosts/imagefiles/ImageFiles.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hosts/engine/QuotedExcerpt.h"
#include "hosts/imagefiles/ImageCodecs.h"
#include "hosts/imagefiles/ParallelWork.h"
#include "hosts/imagefiles/PictureMetadata.h"

namespace corvantix::hosts {

namespace {

// Depths as bits of a set: 8, 16 and 32 (float).
constexpr unsigned depthBit(int16_t depth) { return depth == 8 ? 1u : depth == 16 ? 2u : depth == 32 ? 4u : 0u; }
// The three bits together. Another depth maps to 0 and so belongs to no format's set; PNG's 3u
// below is 8 and 16 bits, JPEG's 1u is 8 alone.
constexpr unsigned kEveryDepth = 7u;

// One row drives reading, writing and the error texts. `depthLimit` finishes the sentence "<name>
// holds ..." in formatHoldProblem, so it must read as its ending; it is empty where every depth is
// held. A new format also needs its extensions in kExtensions and its signature in sniffFormat.
struct FormatInfo {
  ImageFileFormat format;
  const char* name;
  const char* extension;  // the one suggested to the user
  std::string (*read)(const std::string&, EngineDocument&, const DocumentLimits&, PictureDetails&);
  std::string (*write)(const std::string&, const EngineDocument&, const WriteOptions&);
  int64_t largestExpansion;  // document bytes from one byte of the file, at most
  unsigned depths;           // the depths it holds
  const char* depthLimit;    // what it says of the others
  bool transparency;         // whether it holds transparency
  int16_t naturalDepth;      // of a new picture
};

// PNG: deflate gives at most 1032 bytes a byte, and a 1-bit palette pixel becomes 32 bits.
// The others hold codings with no such ceiling (LZMA and ZSTD in TIFF, DWA in OpenEXR,
// arithmetic coding in JPEG): a generous bound still stops gigabytes from a few bytes.
constexpr FormatInfo kFormats[] = {
    {ImageFileFormat::png, "PNG", ".png", readPngFile, writePngFile, 1032 * 32, 3u, "no floating-point samples", true,
     8},
    {ImageFileFormat::tiff, "TIFF", ".tif", readTiffFile, writeTiffFile, 1 << 16, kEveryDepth, "", true, 8},
    {ImageFileFormat::exr, "OpenEXR", ".exr", readExrFile, writeExrFile, 1 << 16, kEveryDepth, "", true, 32},
    {ImageFileFormat::jpeg, "JPEG", ".jpg", readJpegFile, writeJpegFile, 1 << 16, 1u, "8-bit samples only", false, 8},
};

struct Extension {
  const char* text;
  ImageFileFormat format;
};

// Spelled in lower case, because they are compared with a lower-cased path. None is the ending of
// another (".tiff" does not end in ".tif"), so their order does not matter.
constexpr Extension kExtensions[] = {
    {".png", ImageFileFormat::png}, {".tif", ImageFileFormat::tiff}, {".tiff", ImageFileFormat::tiff},
    {".exr", ImageFileFormat::exr}, {".jpg", ImageFileFormat::jpeg}, {".jpeg", ImageFileFormat::jpeg},
};

constexpr size_t kQuotedLibraryBytes = 300;

// Null for `unknown`, which has no row: callers check for it unless the format came from a
// successful sniff.
const FormatInfo* formatInfo(ImageFileFormat format) {
  for (const FormatInfo& info : kFormats)
    if (info.format == format) return &info;
  return nullptr;
}

// Changes ASCII letters only, so the bytes of UTF-8 names pass unchanged and the locale has no
// say.
std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
  return text;
}

// The content decides how a file is read, whatever its name says.
enum class Sniffed { unreadable, folder, notRegular, empty, unknown, known };

// Opened without blocking, so that a FIFO or a device is refused rather than waited on.
Sniffed sniffFormat(const std::string& path, ImageFileFormat& format, int64_t* fileBytes = nullptr) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  // Nothing runs between the failed open and this return, so errno still holds the reason that
  // readImageFile puts in its message.
  if (descriptor < 0) return Sniffed::unreadable;
  // Closes the descriptor on every return below. It is made after the check above, so it never
  // gets a negative descriptor.
  struct Closer {
    int descriptor;
    ~Closer() { ::close(descriptor); }
  } closer{descriptor};
  struct stat status {};
  // Asked of the open descriptor rather than the path, so the kind and size belong to the same
  // file as the bytes read below.
  if (::fstat(descriptor, &status) != 0) return Sniffed::unreadable;
  if (S_ISDIR(status.st_mode)) return Sniffed::folder;
  if (!S_ISREG(status.st_mode)) return Sniffed::notRegular;
  if (fileBytes) *fileBytes = int64_t(status.st_size);
  std::array<uint8_t, 8> head{};
  ssize_t got = 0;
  do got = ::pread(descriptor, head.data(), head.size(), 0);
  while (got < 0 && errno == EINTR);
  if (got < 0) return Sniffed::unreadable;
  if (got == 0) return Sniffed::empty;
  auto starts = [&](std::initializer_list<uint8_t> magic) {
    // The length comes first because `head` starts as zeros: a three-byte file "I", "I", 42 would
    // otherwise match the TIFF signature through a fourth byte it does not have.
    return size_t(got) >= magic.size() && std::equal(magic.begin(), magic.end(), head.begin());
  };
  if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}))
    format = ImageFileFormat::png;
  else if (starts({'I', 'I', 42, 0}) || starts({'M', 'M', 0, 42}) || starts({'I', 'I', 43, 0}) ||
           starts({'M', 'M', 0, 43}))  // classic TIFF, then BigTIFF
    format = ImageFileFormat::tiff;
  else if (starts({0x76, 0x2F, 0x31, 0x01}))
    format = ImageFileFormat::exr;
  else if (starts({0xFF, 0xD8, 0xFF}))
    format = ImageFileFormat::jpeg;
  else
    return Sniffed::unknown;
  return Sniffed::known;
}

std::string sizeText(int64_t width, int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

std::string byteText(double bytes) {
  char text[32];
  if (bytes >= double(1 << 30))
    std::snprintf(text, sizeof text, "%.1f GiB", bytes / double(1 << 30));
  else
    std::snprintf(text, sizeof text, "%.1f MiB", bytes / double(1 << 20));
  return text;
}

// Any depth but 16 and 32 gets the 8-bit modes. Transparency has no part in the mode; the document
// carries it as a separate flag.
constexpr int16_t modeFor(bool colour, int16_t depth) {
  if (depth == 16) return colour ? kPiModeRgb48 : kPiModeGray16;
  if (depth == 32) return colour ? kPiModeRgb96 : kPiModeGray32;
  return colour ? kPiModeRgb : kPiModeGrayScale;
}

}  // namespace

// Only the end of the path counts: "scan.PNG" is PNG, "scan.png.bak" is unknown.
ImageFileFormat imageFileFormatFor(const std::string& path) {
  const std::string lower = lowerCase(path);
  for (const Extension& extension : kExtensions)
    if (lower.ends_with(extension.text)) return extension.format;
  return ImageFileFormat::unknown;
}

std::string documentSideProblem(int64_t width, int64_t height, const DocumentLimits& limits) {
  if (width <= 0 || height <= 0) return "the image has no pixels";
  if (width > limits.largestSide || height > limits.largestSide)
    return "the image is " + sizeText(width, height) + ", beyond the limit of " + std::to_string(limits.largestSide) +
           " pixels on a side";
  return {};
}

// Each check makes the next one's arithmetic possible: positive sides, then a pixel size above 0,
// then a row within 32 bits, then the total. For 4000 x 3000 with 4 planes of 16 bits, a pixel
// takes 8 bytes and a row 32,000; the default 4 GiB allows 134,217 such rows, so 3000 pass.
std::string documentSizeProblem(int64_t width, int64_t height, int planes, int16_t depth,
                                const DocumentLimits& limits) {
  if (std::string problem = documentSideProblem(width, height, limits); !problem.empty()) return problem;
  const std::string size = sizeText(width, height);
  // Rows stay within 32 bits whatever the limits say: the engine counts row bytes in them.
  const int64_t pixelBytes = int64_t(planes) * (depth / 8);
  // Zero planes, or a depth below 8 (which divides to 0), end here, before pixelBytes and rowBytes
  // serve as divisors.
  if (pixelBytes <= 0) return "the image is " + size + " without samples";
  if (width > std::numeric_limits<int32_t>::max() / pixelBytes || height > std::numeric_limits<int32_t>::max())
    return "the image is " + size + ", too large for this host";
  const int64_t rowBytes = width * pixelBytes;
  // Divided rather than multiplied, so that no limit can make the product wrap.
  if (height > limits.largestBytes / rowBytes)
    return "the image is " + size + " of " + byteText(double(rowBytes) * double(height)) + ", beyond the limit of " +
           byteText(double(limits.largestBytes));
  // The same as asking whether the bytes divided by the expansion, rounded up, exceed the file's
  // size, without a product of two limits that could overflow. With PNG's 33,024 and a file of
  // 1000 bytes, 33,024,000 document bytes give 999 and pass; one more gives 1000 and is refused.
  // The check above has already kept rowBytes * height within largestBytes.
  if (limits.fileBytes > 0 && limits.largestExpansion > 0 &&
      (rowBytes * height - 1) / limits.largestExpansion >= limits.fileBytes)
    return "damaged: its header says " + size + ", more than a file of " + std::to_string(limits.fileBytes) +
           " bytes can hold";
  return {};
}

std::string allocateDocument(EngineDocument& document, int64_t width, int64_t height, bool colour, int16_t depth,
                             bool transparency, const DocumentLimits& limits, size_t spareBytes) {
  const int planes = (colour ? 3 : 1) + (transparency ? 1 : 0);
  if (std::string problem = documentSizeProblem(width, height, planes, depth, limits); !problem.empty()) return problem;
  // Drops everything the document held, its colour profile included, so a reader sets the profile
  // after this call, as readJpegFile does.
  document = EngineDocument{};
  document.width = int32_t(width);
  document.height = int32_t(height);
  document.imageMode = modeFor(colour, depth);
  document.depth = depth;
  document.colourPlanes = int16_t(colour ? 3 : 1);
  document.transparency = transparency;
  try {
    // The row size is worked out from the document's own fields, which must therefore be filled in
    // first.
    const size_t bytes = size_t(documentRowBytes(document)) * size_t(height);
    // Reserved before the assignment, which then keeps the larger capacity: a reader can append up
    // to `spareBytes` without moving the pixels.
    document.pixels.reserve(bytes + spareBytes);
    document.pixels.assign(bytes, 0);
  } catch (const std::bad_alloc&) {
    return "not enough memory for an image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
  }
  return {};
}

RowsOfDocument rowsOfDocument(const EngineDocument& document, const WriteOptions& options) {
  const std::vector<uint16_t>* kept = options.fileSamples16;
  // Kept samples count only when they match the document one for one: 100 x 50 RGB needs 15,000 of
  // them against 30,000 pixel bytes. Otherwise the writer falls back to plain rescaling. The
  // result borrows both arrays, so the document and the options' samples must outlive it.
  const bool fits = document.depth == 16 && kept && kept->size() * 2 == document.pixels.size();
  return {&document, fits ? kept->data() : nullptr};
}

// `to` must have room for a whole row of the document. Samples go through memcpy because the
// pixels are plain bytes, with no promise of 16-bit alignment.
void fileSamplesOfRow16(const RowsOfDocument& rows, uint32_t y, uint8_t* to) {
  const size_t rowSamples = size_t(documentRowBytes(*rows.document)) / 2, first = size_t(y) * rowSamples;
  const uint8_t* row = rows.document->pixels.data() + first * 2;
  for (size_t i = 0; i < rowSamples; ++i) {
    uint16_t value;
    std::memcpy(&value, row + i * 2, sizeof value);
    // The file's 65,536 values share 32,769 document values, so the document alone cannot tell
    // which one a sample came from; the kept sample settles it.
    value = rows.fileSamples16 ? keptFileSample16(rows.fileSamples16[first + i], value) : fileSampleFromHost16(value);
    std::memcpy(to + i * 2, &value, sizeof value);
  }
}

bool readImageFile(const std::string& path, EngineDocument& document, std::string& error, const DocumentLimits& limits,
                   PictureDetails* details) {
  ImageFileFormat format = ImageFileFormat::unknown;
  int64_t fileBytes = 0;
  switch (sniffFormat(path, format, &fileBytes)) {
    case Sniffed::unreadable: error = path + ": cannot open the file (" + std::strerror(errno) + ")"; return false;
    case Sniffed::folder: error = path + ": a folder, not a picture file"; return false;
    case Sniffed::notRegular: error = path + ": not a regular file (a FIFO, socket or device)"; return false;
    case Sniffed::empty: error = path + ": the file is empty"; return false;
    case Sniffed::unknown: error = path + ": not a PNG, TIFF, OpenEXR or JPEG file"; return false;
    case Sniffed::known: break;
  }
  // Every format that sniffFormat can report has a row in kFormats, so the pointer is not null
  // here.
  const FormatInfo& info = *formatInfo(format);
  // A copy, with the file's real size and the format's expansion replacing whatever the caller put
  // in those two fields.
  DocumentLimits bounded = limits;
  bounded.fileBytes = fileBytes;
  bounded.largestExpansion = info.largestExpansion;
  EngineDocument read;
  PictureDetails found;
  if (std::string problem = info.read(path, read, bounded, found); !problem.empty()) {
    // Libraries quote what they read (an attribute's name, a tag), which may be anything.
    error = path + ": " + excerpt(problem, kQuotedLibraryBytes);
    return false;
  }
  // Readers keep a file's 16-bit samples as they are; the host's scale is made here, once.
  if (read.depth == 16) {
    const size_t samples = read.pixels.size() / 2;
    // Sized before the parallel pass, whose pieces write into it by index and cannot grow it.
    if (details) found.fileSamples16.resize(samples);
    uint16_t* kept = details ? found.fileSamples16.data() : nullptr;
    uint8_t* pixels = read.pixels.data();
    constexpr size_t kPieceSamples = size_t(1) << 20;
    // Pieces of 1,048,576 samples, rounded up so that the tail is included: 72,000,000 samples
    // make 69 pieces, the last with 696,832. No two pieces touch the same sample, so they need no
    // lock.
    runInParallel((samples + kPieceSamples - 1) / kPieceSamples, [=](size_t piece) {
      for (size_t i = piece * kPieceSamples, end = std::min(samples, i + kPieceSamples); i < end; ++i) {
        uint16_t value;
        std::memcpy(&value, pixels + i * 2, sizeof value);
        // Taken before the rescaled value overwrites the same two bytes below.
        if (kept) kept[i] = value;
        value = hostSampleFromFile16(value);
        std::memcpy(pixels + i * 2, &value, sizeof value);
      }
    });
  }
  // Unreadable metadata becomes a note, since the pixels are already good. It is added to what the
  // reader found, such as a JPEG's resolution.
  if (details)
    if (std::string problem = readPictureMetadata(path, format, found.metadata); !problem.empty())
      found.notes.push_back(problem);
  // The caller's document and details change only from here on, so a failed read leaves both as
  // they were.
  document = std::move(read);
  if (details) *details = std::move(found);
  return true;
}

std::string formatHoldProblem(ImageFileFormat format, int16_t depth, bool transparency) {
  const FormatInfo* info = formatInfo(format);
  // An unknown format gets no complaint here; writeImageFile turns it away before asking.
  if (!info) return {};
  const bool depthHeld = (info->depths & depthBit(depth)) != 0;
  if (depthHeld && (info->transparency || !transparency)) return {};
  std::vector<const char*> others;
  // The format asked about needs no skipping: it has just failed this same test.
  for (const FormatInfo& other : kFormats)
    if ((other.depths & depthBit(depth)) && (other.transparency || !transparency)) others.push_back(other.extension);
  // Depth is named before transparency when both stand in the way. Float samples for PNG give "PNG
  // holds no floating-point samples: write .tif or .exr instead".
  std::string text = std::string(info->name) + " holds " + (depthHeld ? "no transparency" : info->depthLimit);
  for (size_t i = 0; i < others.size(); ++i)
    text += std::string(i == 0 ? ": write " : i + 1 == others.size() ? " or " : ", ") + others[i];
  return others.empty() ? text : text + " instead";
}

std::string formatSizeProblem(ImageFileFormat format, int64_t width, int64_t height) {
  constexpr int64_t kLargestJpegSide = 65500;  // libjpeg's JPEG_MAX_DIMENSION
  if (format != ImageFileFormat::jpeg || (width <= kLargestJpegSide && height <= kLargestJpegSide)) return {};
  return "JPEG holds at most " + std::to_string(kLargestJpegSide) + " pixels a side, not " + sizeText(width, height) +
         ": write .png, .tif or .exr instead";
}

int16_t naturalDepth(ImageFileFormat format) {
  const FormatInfo* info = formatInfo(format);
  return info ? info->naturalDepth : 8;
}

int32_t imageFilePageCount(const std::string& path) {
  ImageFileFormat format = ImageFileFormat::unknown;
  // A file that cannot be opened or recognised also counts as one page, so the error appears when
  // it is read.
  if (sniffFormat(path, format) != Sniffed::known || format != ImageFileFormat::tiff) return 1;
  return countTiffPages(path);
}

// Asks for no details, so neither metadata nor file samples are kept. Greys between 0 and 255
// reach the mask unchanged, and `mask` is touched only on success.
bool readMaskFile(const std::string& path, int32_t width, int32_t height, std::vector<uint8_t>& mask,
                  std::string& error, const DocumentLimits& limits) {
  EngineDocument document;
  if (!readImageFile(path, document, error, limits)) return false;
  std::string problem;
  if (document.colourPlanes != 1 || document.depth != 8 || document.transparency)
    problem = "a selection mask must be an 8-bit grey image without transparency";
  else if (document.width != width || document.height != height)
    problem = "the mask is " + std::to_string(document.width) + " x " + std::to_string(document.height) +
              " but the image is " + std::to_string(width) + " x " + std::to_string(height);
  if (!problem.empty()) {
    error = path + ": " + problem;
    return false;
  }
  mask = std::move(document.pixels);
  return true;
}

bool writeImageFile(const std::string& path, const EngineDocument& document, std::string& error,
                    const WriteOptions& options) {
  const ImageFileFormat format = options.format == ImageFileFormat::unknown ? imageFileFormatFor(path) : options.format;
  const FormatInfo* info = formatInfo(format);
  if (!info) {
    error = path + ": unknown image format (use .png, .tif, .tiff, .exr, .jpg or .jpeg)";
    return false;
  }
  // Negative values are raised to 0 first, as they would turn into huge sizes when made unsigned.
  const size_t expected = size_t(std::max(documentRowBytes(document), 0)) * size_t(std::max(document.height, 0));
  // The sides are tested as well, because an empty document would match an expected size of 0.
  // Writers step through the pixels by row, relying on this count.
  if (document.width <= 0 || document.height <= 0 || document.pixels.size() != expected) {
    error = path + ": the document's pixels do not match its size";
    return false;
  }
  if (std::string problem = formatHoldProblem(format, document.depth, document.transparency); !problem.empty()) {
    error = path + ": " + problem;
    return false;
  }
  if (std::string problem = formatSizeProblem(format, document.width, document.height); !problem.empty()) {
    error = path + ": " + problem;
    return false;
  }
  if (std::string problem = info->write(path, document, options); !problem.empty()) {
    error = path + ": " + problem;
    return false;
  }
  // The blocks are added in a second pass over the file the codec has finished. EXIF, IPTC or XMP
  // must be present: resolution or PNG texts alone do not start it. A failure here fails the whole
  // write, although the picture is already in the file.
  if (options.metadata && options.metadata->holdsBlocks() && format != ImageFileFormat::exr)
    if (std::string problem = writePictureMetadata(path, format, *options.metadata, document.width, document.height);
        !problem.empty()) {
      error = path + ": " + problem;
      return false;
    }
  return true;
}

}  // namespace corvantix::hosts
