// PNG through libpng. libpng reports errors by longjmp, so every libpng call happens inside the
// small functions below that hold setjmp and own nothing: the jump never crosses a C++ frame
// with memory of its own. The callers own the buffers and the file.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/imagefiles/ImageCodecs.h"
#include "hosts/imagefiles/Orientation.h"
#include "hosts/imagefiles/PngImageData.h"
#include "hosts/imagefiles/PngWholeStream.h"

namespace corvantix::hosts {

namespace {

// The file as libpng reads it when its image data is decoded apart: the IDAT run spliced out for
// kEmptyImageDataChunk.
struct SplicedFile {
  FILE* file = nullptr;
  PngImageDataRun run;
  long position = 0;   // in the spliced bytes
  long fileNext = -1;  // where the file stands, -1 when unknown
};

struct PngSession {
  FILE* file = nullptr;
  SplicedFile* spliced = nullptr;  // null: libpng reads the file itself
  png_structp png = nullptr;
  png_infop info = nullptr;
  char message[256] = "";
  char warning[256] = "";  // the first; libpng drops a colour profile it dislikes with one
};

void onPngError(png_structp png, png_const_charp message) {
  auto* session = static_cast<PngSession*>(png_get_error_ptr(png));
  std::snprintf(session->message, sizeof session->message, "%s", message);
  // Lands in the setjmp of whichever function below is running, which then returns false; libpng
  // does not allow an error handler to return.
  png_longjmp(png, 1);
}

void onPngWarning(png_structp png, png_const_charp message) {
  auto* session = static_cast<PngSession*>(png_get_error_ptr(png));
  if (!session->warning[0]) std::snprintf(session->warning, sizeof session->warning, "%s", message);
}

void readSpliced(png_structp png, png_bytep to, size_t count) {
  SplicedFile& spliced = *static_cast<SplicedFile*>(png_get_io_ptr(png));
  const long begin = spliced.run.begin, afterChunk = begin + long(sizeof kEmptyImageDataChunk);
  while (count > 0) {
    size_t piece = 0;
    if (spliced.position >= begin && spliced.position < afterChunk) {
      piece = std::min(count, size_t(afterChunk - spliced.position));
      std::memcpy(to, kEmptyImageDataChunk + (spliced.position - begin), piece);
    } else {
      const bool before = spliced.position < begin;
      const long fileAt = before ? spliced.position : spliced.position - afterChunk + spliced.run.end;
      piece = before ? std::min(count, size_t(begin - spliced.position)) : count;
      if (fileAt != spliced.fileNext && std::fseek(spliced.file, fileAt, SEEK_SET) != 0) png_error(png, "Read Error");
      if (std::fread(to, 1, piece, spliced.file) != piece) png_error(png, "Read Error");
      spliced.fileNext = fileAt + long(piece);
    }
    to += piece;
    count -= piece;
    spliced.position += long(piece);
  }
}

struct PngHeader {
  png_uint_32 width = 0, height = 0;
  int channels = 0, bitDepth = 0;
  bool palette = false;
  png_bytep profile = nullptr;  // owned by libpng's info
  png_uint_32 profileSize = 0;
  int orientation = 1;  // from eXIf
};

constexpr double kMetresPerInch = 0.0254;

// Text chunks that hold EXIF, IPTC or XMP travel as those blocks, not as text.
bool holdsMetadataBlock(const char* key) {
  for (const char* block : {"Raw profile type exif", "Raw profile type APP1", "Raw profile type iptc",
                            "Raw profile type xmp", "XML:com.adobe.xmp"})
    if (std::strcmp(key, block) == 0) return true;
  return false;
}

void readPngDetails(PngSession& session, PngHeader& header, PictureMetadata& metadata) {
  png_textp texts = nullptr;
  const int count = png_get_text(session.png, session.info, &texts, nullptr);
  for (int i = 0; i < count; ++i)
    if (!holdsMetadataBlock(texts[i].key)) {
      const bool international = texts[i].compression >= PNG_ITXT_COMPRESSION_NONE;
      metadata.pngTexts.push_back(
          {texts[i].key, std::string(texts[i].text, international ? texts[i].itxt_length : texts[i].text_length),
           international});
    }
  png_uint_32 x = 0, y = 0;
  int unit = 0;
  if (png_get_pHYs(session.png, session.info, &x, &y, &unit) && unit == PNG_RESOLUTION_METER) {
    metadata.dotsPerInchX = double(x) * kMetresPerInch;
    metadata.dotsPerInchY = double(y) * kMetresPerInch;
  }
  png_uint_32 exifSize = 0;
  png_bytep exif = nullptr;
  if (png_get_eXIf_1(session.png, session.info, &exifSize, &exif) && exif) {
    std::vector<uint8_t> marked{'E', 'x', 'i', 'f', 0, 0};
    marked.insert(marked.end(), exif, exif + exifSize);
    header.orientation = exifOrientation(marked.data(), marked.size());
  }
}

// Grey, grey + alpha, RGB or RGBA at 8 or 16 bits after these transforms: palettes become RGB,
// a transparent colour becomes alpha, low-bit grey becomes 8-bit, 16-bit samples arrive in
// the machine's order.
bool readPngHeader(PngSession& session, PngHeader& header) {
  if (setjmp(png_jmpbuf(session.png))) return false;
  if (session.spliced)
    png_set_read_fn(session.png, session.spliced, readSpliced);
  else
    png_init_io(session.png, session.file);
  png_read_info(session.png, session.info);
  const int colourType = png_get_color_type(session.png, session.info);
  header.palette = colourType == PNG_COLOR_TYPE_PALETTE;
  if (header.palette) png_set_palette_to_rgb(session.png);
  if (png_get_valid(session.png, session.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(session.png);
  if (colourType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(session.png, session.info) < 8)
    png_set_expand_gray_1_2_4_to_8(session.png);
  if (png_get_bit_depth(session.png, session.info) == 16) png_set_swap(session.png);
  png_set_interlace_handling(session.png);
  png_read_update_info(session.png, session.info);
  header.width = png_get_image_width(session.png, session.info);
  header.height = png_get_image_height(session.png, session.info);
  header.channels = png_get_channels(session.png, session.info);
  header.bitDepth = png_get_bit_depth(session.png, session.info);
  png_charp name = nullptr;
  int compression = 0;
  if (png_get_valid(session.png, session.info, PNG_INFO_iCCP))
    png_get_iCCP(session.png, session.info, &name, &compression, &header.profile, &header.profileSize);
  return true;
}

bool readPngRows(PngSession& session, png_bytepp rows) {
  if (setjmp(png_jmpbuf(session.png))) return false;
  png_read_image(session.png, rows);
  png_read_end(session.png, session.info);  // text chunks after the image data too
  return true;
}

bool readPngEnd(PngSession& session) {
  if (setjmp(png_jmpbuf(session.png))) return false;
  png_read_end(session.png, session.info);
  return true;
}

struct PngLayout {
  png_uint_32 width, height;
  int bitDepth, colourType;
  png_const_bytep profile;
  png_uint_32 profileSize;
  const PictureMetadata* metadata;
};

// pHYs holds up to 2^31 - 1 a metre.
png_uint_32 pixelsPerMetre(double dotsPerInch) {
  return png_uint_32(std::lround(std::clamp(dotsPerInch / kMetresPerInch, 1.0, 2147483647.0)));
}

void writePngDetails(PngSession& session, const PictureMetadata& metadata) {
  std::vector<png_text> texts(metadata.pngTexts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    const PngText& text = metadata.pngTexts[i];
    // Long texts deflated, as their writers mostly do.
    const bool deflated = text.text.size() >= 1024;
    texts[i].compression = text.international ? (deflated ? PNG_ITXT_COMPRESSION_zTXt : PNG_ITXT_COMPRESSION_NONE)
                                              : (deflated ? PNG_TEXT_COMPRESSION_zTXt : PNG_TEXT_COMPRESSION_NONE);
    texts[i].key = const_cast<png_charp>(text.key.c_str());
    texts[i].text = const_cast<png_charp>(text.text.c_str());
    (text.international ? texts[i].itxt_length : texts[i].text_length) = text.text.size();
  }
  if (!texts.empty()) png_set_text(session.png, session.info, texts.data(), int(texts.size()));
  if (metadata.dotsPerInchX > 0 && metadata.dotsPerInchY > 0)
    png_set_pHYs(session.png, session.info, pixelsPerMetre(metadata.dotsPerInchX),
                 pixelsPerMetre(metadata.dotsPerInchY), PNG_RESOLUTION_METER);
}

// Signature, header and colour profile through libpng, which checks the profile; the image data
// is written by the caller.
bool writePngHeader(PngSession& session, const PngLayout& layout) {
  if (setjmp(png_jmpbuf(session.png))) return false;
  png_init_io(session.png, session.file);
  png_set_IHDR(session.png, session.info, layout.width, layout.height, layout.bitDepth, layout.colourType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (layout.profile) {
    png_set_iCCP(session.png, session.info, "ICC Profile", PNG_COMPRESSION_TYPE_BASE, layout.profile,
                 layout.profileSize);
    if (!png_get_valid(session.png, session.info, PNG_INFO_iCCP))
      png_error(session.png, session.warning[0] ? session.warning : "the colour profile was refused");
  }
  if (layout.metadata) writePngDetails(session, *layout.metadata);
  png_write_info(session.png, session.info);
  png_write_flush(session.png);
  return true;
}

// A document row as the file holds it: 8-bit samples as they are, 16-bit ones as the file
// gets them, big-endian.
void fileRow(const void* context, uint32_t y, uint8_t* to) {
  const RowsOfDocument& rows = *static_cast<const RowsOfDocument*>(context);
  const EngineDocument& document = *rows.document;
  const size_t rowBytes = size_t(documentRowBytes(document));
  if (document.depth != 16) {
    std::memcpy(to, document.pixels.data() + size_t(y) * rowBytes, rowBytes);
    return;
  }
  fileSamplesOfRow16(rows, y, to);
  for (size_t i = 0; i < rowBytes; i += 2) {
    uint16_t value;
    std::memcpy(&value, to + i, sizeof value);
    to[i] = uint8_t(value >> 8);
    to[i + 1] = uint8_t(value);
  }
}

// The end chunk carries no data and so is the same in every PNG. It is written by hand because
// libpng's write struct is gone by then.
constexpr uint8_t kEndChunk[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

bool writeAll(FILE* file, const uint8_t* bytes, size_t count) { return std::fwrite(bytes, 1, count, file) == count; }

std::string problemOf(const PngSession& session) {
  return session.message[0] ? std::string("damaged PNG (") + session.message + ")" : "damaged PNG";
}

// libpng refuses a bad header in general words and says what is wrong in the warning before.
std::string headerProblemOf(const PngSession& session) {
  if (!session.warning[0] || !session.message[0]) return problemOf(session);
  return std::string("damaged PNG (") + session.message + ": " + session.warning + ")";
}

uint32_t bigEndian32(const unsigned char* bytes) {
  // Widening before the shift keeps a high first byte out of int's sign bit.
  return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// libpng allocates what a chunk's length field claims before reading the chunk, so a few
// damaged bytes could ask for gigabytes: every chunk must fit in the file. Leaves the file at
// its start.
std::string chunkLengthProblem(FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return {};
  const long size = std::ftell(file);
  long at = 8;  // past the signature
  unsigned char header[8];
  // Ends quietly when fewer than eight bytes remain or a read fails; only an oversized length is
  // reported here, and other damage is left to libpng.
  while (size >= 0 && at + 8 <= size && std::fseek(file, at, SEEK_SET) == 0 && std::fread(header, 1, 8, file) == 8) {
    const uint32_t length = bigEndian32(header);
    // The 12 are the length, type and CRC fields around the data, added in 64 bits so that a huge
    // length cannot wrap. In a 100-byte file, a chunk at 33 has 67 bytes left: a length of 55 just
    // fits, 56 is refused.
    if (uint64_t(length) + 12 > uint64_t(size - at)) {
      std::rewind(file);
      return "damaged PNG (a chunk claims " + std::to_string(length) + " bytes, more than the file holds)";
    }
    if (std::memcmp(header + 4, "IEND", 4) == 0) break;
    // The check above keeps this within the file's size. The 13-byte header chunk at 8 leads to 8
    // + 13 + 12 = 33.
    at += long(length) + 12;
  }
  std::rewind(file);
  return {};
}

// Marks a file whose image data the whole-stream decoder could not take after all.
constexpr char kReadThroughLibpng[] = "read through libpng";

std::string readPng(const std::string& path, EngineDocument& document, const DocumentLimits& limits,
                    PictureDetails& details, bool wholeStream) {
  PngSession session;
  session.file = std::fopen(path.c_str(), "rb");
  if (!session.file) return std::string("cannot open the file (") + std::strerror(errno) + ")";
  session.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &session, onPngError, onPngWarning);
  if (session.png) session.info = png_create_info_struct(session.png);
  struct Release {
    PngSession& session;
    ~Release() {
      png_destroy_read_struct(&session.png, &session.info, nullptr);
      std::fclose(session.file);
    }
  } release{session};
  if (!session.info) return "not enough memory to read a PNG";
  if (std::string problem = chunkLengthProblem(session.file); !problem.empty()) return problem;
  SplicedFile spliced{session.file, {}, 0, -1};
  if (wholeStream && findPlainPngImageData(session.file, spliced.run)) session.spliced = &spliced;

  PngHeader header;
  if (!readPngHeader(session, header)) return headerProblemOf(session);
  const bool colour = header.channels >= 3;
  const bool alpha = header.channels == 2 || header.channels == 4;
  const int16_t depth = int16_t(header.bitDepth == 16 ? 16 : 8);
  // Room for the filter bytes, so that the whole stream is decoded where the picture goes.
  const size_t spare = session.spliced ? header.height : 0;
  if (std::string problem =
          allocateDocument(document, header.width, header.height, colour, depth, alpha, limits, spare);
      !problem.empty())
    return problem;
  if (header.profile) document.iccProfile.assign(header.profile, header.profile + header.profileSize);

  if (session.spliced) {
    const size_t rowBytes = size_t(documentRowBytes(document));
    const int32_t pixelBytes = header.channels * (depth / 8);
    if (!decodePngImageData(session.file, spliced.run, header.height, rowBytes, pixelBytes, depth == 16,
                            document.pixels))
      return kReadThroughLibpng;
    spliced.fileNext = -1;
    if (!readPngEnd(session)) return problemOf(session);
  } else {
    std::vector<png_bytep> rows(header.height);
    for (png_uint_32 y = 0; y < header.height; ++y)
      rows[y] = document.pixels.data() + size_t(y) * size_t(documentRowBytes(document));
    if (!readPngRows(session, rows.data())) return problemOf(session);
  }
  readPngDetails(session, header, details.metadata);
  details.metadata.turnedUpright = header.orientation != 1;
  return turnUpright(document, header.orientation);
}

}  // namespace

std::string readPngFile(const std::string& path, EngineDocument& document, const DocumentLimits& limits,
                        PictureDetails& details) {
  std::string problem = readPng(path, document, limits, details, true);
  if (problem == kReadThroughLibpng) problem = readPng(path, document, limits, details, false);
  return problem;
}

std::string writePngFile(const std::string& path, const EngineDocument& document, const WriteOptions& options) {
  static constexpr int kColourTypes[2][2] = {{PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA},
                                             {PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGBA}};
  const PngLayout layout{png_uint_32(document.width),
                         png_uint_32(document.height),
                         document.depth,
                         kColourTypes[document.colourPlanes == 3][document.transparency],
                         document.iccProfile.empty() ? nullptr : document.iccProfile.data(),
                         png_uint_32(document.iccProfile.size()),
                         options.metadata};
  const RowsOfDocument source = rowsOfDocument(document, options);
  const PngRowSource rows{layout.height,
                          size_t(documentRowBytes(document)),
                          documentPlanes(document) * (document.depth / 8),
                          fileRow,
                          &source,
                          options.cancelled};
  PngSession session;
  session.file = std::fopen(path.c_str(), "wb");
  if (!session.file) return std::string("cannot create the file (") + std::strerror(errno) + ")";
  session.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &session, onPngError, onPngWarning);
  if (session.png) session.info = png_create_info_struct(session.png);
  bool written = session.info && writePngHeader(session, layout);
  png_destroy_write_struct(&session.png, &session.info);
  // The image data goes out band by band as it is deflated; a failure leaves the file unfinished
  // for the caller to discard, as a cancel does.
  std::string problem;
  int writeError = 0;
  if (written) {
    problem = deflatePngRows(rows, options.compression, [&](const uint8_t* bytes, size_t count) {
      if (writeAll(session.file, bytes, count)) return true;
      writeError = errno;  // on a deflating thread, whose errno is its own
      return false;
    });
    written = problem.empty() && writeAll(session.file, kEndChunk, sizeof kEndChunk);
  }
  written = (std::fclose(session.file) == 0) && written;
  if (problem == kWriteCancelled) return kWriteCancelled;
  if (!problem.empty() && problem != kChunkNotWritten) return problem;
  if (written) return {};
  if (session.message[0]) return std::string("cannot write the PNG (") + session.message + ")";
  return std::string("cannot write the PNG (") + std::strerror(writeError ? writeError : errno) + ")";
}

}  // namespace corvantix::hosts
