// JPEG through libjpeg: 8-bit grey or RGB, colour profile in APP2. libjpeg's fatal errors
// jump back with longjmp, so its calls sit in the small functions below that hold setjmp and
// own nothing; the callers own the file, the pixels and the library's objects.
#include <cstdio>
// jpeglib.h needs FILE and size_t first.
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "hosts/imagefiles/ImageCodecs.h"
#include "hosts/imagefiles/Orientation.h"

namespace corvantix::hosts {

namespace {

// A progressive file needs about ten scans; thousands of repeated ones would decode for a
// minute. libjpeg-turbo's own fuzzers stop at the same number.
constexpr int kMostScans = 500;

struct JpegErrors {
  jpeg_error_mgr manager;  // first, so that libjpeg's pointer to it is a pointer to the whole
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = "";
  char warning[JMSG_LENGTH_MAX] = "";
};

[[noreturn]] void onJpegError(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  errors->manager.format_message(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// Called as libjpeg reads, between scans among other times.
void onJpegProgress(j_common_ptr info) {
  if (!info->is_decompressor || reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= kMostScans) return;
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  std::snprintf(errors->message, sizeof errors->message, "more than %d scans", kMostScans);
  std::longjmp(errors->jump, 1);
}

// Damaged data arrives as warnings (a truncated file reads as grey to its end); keep the first.
void onJpegMessage(j_common_ptr info, int level) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  if (level < 0 && !errors->warning[0]) errors->manager.format_message(info, errors->warning);
}

struct JpegHeader {
  JDIMENSION width = 0, height = 0;
  int components = 0;
  J_COLOR_SPACE space = JCS_UNKNOWN;
  JOCTET* profile = nullptr;  // from malloc: the caller frees it
  unsigned profileSize = 0;
  int orientation = 1;  // from EXIF
  double dotsPerInchX = 0, dotsPerInchY = 0;
};

int markerOrientation(const jpeg_decompress_struct& info) {
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next)
    if (marker->marker == JPEG_APP0 + 1) {
      const int orientation = exifOrientation(marker->data, marker->data_length);
      if (orientation != 1) return orientation;
    }
  return 1;
}

// The frame header only: nothing of the image's size is allocated yet.
bool readJpegHeader(jpeg_decompress_struct& info, JpegErrors& errors, FILE* file, JpegHeader& header) {
  if (setjmp(errors.jump)) return false;
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
  jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(&info, TRUE);
  header.orientation = markerOrientation(info);
  if (info.saw_JFIF_marker && info.X_density > 0 && info.Y_density > 0 && info.density_unit != 0) {
    const double perInch = info.density_unit == 2 ? 2.54 : 1.0;  // 1: per inch, 2: per centimetre
    header.dotsPerInchX = info.X_density * perInch;
    header.dotsPerInchY = info.Y_density * perInch;
  }
  header.space = info.jpeg_color_space;
  header.width = info.image_width;
  header.height = info.image_height;
  header.components = info.num_components == 1 ? 1 : 3;
  return true;
}

// Sets up decoding. A progressive file keeps every coefficient, two bytes a sample, in
// libjpeg's memory, which may take twice the document's limit and its tables and rows besides;
// beyond that it fails.
bool startJpegDecoding(jpeg_decompress_struct& info, JpegErrors& errors, int64_t largestBytes, JpegHeader& header) {
  if (setjmp(errors.jump)) return false;
  constexpr long kTablesAndRows = 16 << 20;
  info.mem->max_memory_to_use = std::min<long>(largestBytes, std::numeric_limits<long>::max() / 4) * 2 + kTablesAndRows;
  info.out_color_space = header.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&info);
  header.width = info.output_width;
  header.height = info.output_height;
  header.components = info.output_components;
  jpeg_read_icc_profile(&info, &header.profile, &header.profileSize);
  return true;
}

bool readJpegRows(jpeg_decompress_struct& info, JpegErrors& errors, uint8_t* pixels, size_t rowBytes) {
  if (setjmp(errors.jump)) return false;
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels + size_t(info.output_scanline) * rowBytes;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  return true;
}

// False when cancelled between rows too; `cancelled` says which.
bool writeJpegRows(jpeg_compress_struct& info, JpegErrors& errors, FILE* file, const EngineDocument& document,
                   const WriteOptions& options, bool& cancelled) {
  if (setjmp(errors.jump)) return false;
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = JDIMENSION(document.width);
  info.image_height = JDIMENSION(document.height);
  info.input_components = document.colourPlanes;
  info.in_color_space = document.colourPlanes == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, std::clamp(options.jpegQuality, 1, 100), TRUE);
  if (const PictureMetadata* metadata = options.metadata;
      metadata && metadata->dotsPerInchX >= 1 && metadata->dotsPerInchY >= 1) {
    info.density_unit = 1;
    info.X_density = UINT16(std::min(metadata->dotsPerInchX + 0.5, 65535.0));
    info.Y_density = UINT16(std::min(metadata->dotsPerInchY + 0.5, 65535.0));
  }
  jpeg_start_compress(&info, TRUE);
  if (!document.iccProfile.empty())
    jpeg_write_icc_profile(&info, document.iccProfile.data(), unsigned(document.iccProfile.size()));
  const size_t rowBytes = size_t(documentRowBytes(document));
  while (info.next_scanline < info.image_height) {
    cancelled = writeCancelled(options);
    if (cancelled) return false;
    JSAMPROW row = const_cast<JSAMPROW>(document.pixels.data() + size_t(info.next_scanline) * rowBytes);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  return true;
}

void installErrors(JpegErrors& errors) {
  jpeg_std_error(&errors.manager);
  errors.manager.error_exit = onJpegError;
  errors.manager.emit_message = onJpegMessage;
}

std::string problemOf(const char* what, const JpegErrors& errors) {
  return errors.message[0] ? std::string(what) + " (" + errors.message + ")" : std::string(what);
}

}  // namespace

std::string readJpegFile(const std::string& path, EngineDocument& document, const DocumentLimits& limits,
                         PictureDetails& details) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::string("cannot open the file (") + std::strerror(errno) + ")";
  JpegErrors errors;
  installErrors(errors);
  jpeg_decompress_struct info{};
  info.err = &errors.manager;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = onJpegProgress;
  JpegHeader header;
  struct Release {
    jpeg_decompress_struct& info;
    JpegHeader& header;
    FILE* file;
    ~Release() {
      std::free(header.profile);
      jpeg_destroy_decompress(&info);
      std::fclose(file);
    }
  } release{info, header, file};

  if (!readJpegHeader(info, errors, file, header)) return problemOf("damaged JPEG", errors);
  info.progress = &progress;  // creating the decompressor cleared it
  if (header.space == JCS_CMYK || header.space == JCS_YCCK)
    return "CMYK JPEG images are not supported: convert to RGB first";
  if (std::string problem = documentSizeProblem(header.width, header.height, header.components, 8, limits);
      !problem.empty())
    return problem;
  if (!startJpegDecoding(info, errors, limits.largestBytes, header)) {
    if (errors.manager.msg_code == JERR_NO_BACKING_STORE)
      return "the JPEG needs more memory to decode than the limit allows";
    return problemOf("damaged JPEG", errors);
  }
  if (std::string problem =
          allocateDocument(document, header.width, header.height, header.components == 3, 8, false, limits);
      !problem.empty())
    return problem;
  if (header.profile) document.iccProfile.assign(header.profile, header.profile + header.profileSize);
  if (!readJpegRows(info, errors, document.pixels.data(), size_t(documentRowBytes(document))))
    return problemOf("damaged JPEG", errors);
  if (errors.warning[0]) return std::string("damaged or truncated JPEG (") + errors.warning + ")";
  details.metadata.dotsPerInchX = header.dotsPerInchX;
  details.metadata.dotsPerInchY = header.dotsPerInchY;
  details.metadata.turnedUpright = header.orientation != 1;
  return turnUpright(document, header.orientation);
}

std::string writeJpegFile(const std::string& path, const EngineDocument& document, const WriteOptions& options) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return std::string("cannot create the file (") + std::strerror(errno) + ")";
  JpegErrors errors;
  installErrors(errors);
  jpeg_compress_struct info{};
  info.err = &errors.manager;
  bool cancelled = false;
  bool written = writeJpegRows(info, errors, file, document, options, cancelled);
  jpeg_destroy_compress(&info);
  written = (std::fclose(file) == 0) && written;
  if (cancelled) return kWriteCancelled;
  return written ? std::string() : problemOf("cannot write the JPEG", errors);
}

}  // namespace corvantix::hosts
