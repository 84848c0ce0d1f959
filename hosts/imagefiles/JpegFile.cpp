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

#include <unistd.h>

#include "hosts/imagefiles/ImageCodecs.h"
#include "hosts/imagefiles/Orientation.h"

namespace corvantix::hosts {

namespace {

// A progressive file needs about ten scans; thousands of repeated ones would decode for a
// minute. libjpeg-turbo's own fuzzers stop at the same number.
constexpr int kMostScans = 500;

// Scans go over the blocks of their components: the usual progressions go over a picture's
// blocks five or six times in all, and any real file within this many.
constexpr int64_t kMostPassesOverThePicture = 16;
// Small pictures may take more scans (within kMostScans) at no real cost.
constexpr int64_t kFreeBlockVisits = int64_t(1) << 20;

struct JpegErrors {
  jpeg_error_mgr manager;  // first, so that libjpeg's pointer to it is a pointer to the whole
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = "";
  char warning[JMSG_LENGTH_MAX] = "";
  // The work of decoding, in blocks visited by the scans so far, and its bound.
  int64_t blockVisits = 0, mostBlockVisits = 0;
  int lastScan = 0;
};

[[noreturn]] void onJpegError(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  errors->manager.format_message(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// Called as libjpeg reads, between scans among other times.
void onJpegProgress(j_common_ptr info) {
  if (!info->is_decompressor) return;
  const auto* decoder = reinterpret_cast<j_decompress_ptr>(info);
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  if (decoder->input_scan_number > kMostScans) {
    std::snprintf(errors->message, sizeof errors->message, "more than %d scans", kMostScans);
    std::longjmp(errors->jump, 1);
  }
  if (decoder->input_scan_number == errors->lastScan) return;
  errors->lastScan = decoder->input_scan_number;
  for (int i = 0; i < decoder->comps_in_scan; ++i)
    errors->blockVisits +=
        int64_t(decoder->cur_comp_info[i]->width_in_blocks) * int64_t(decoder->cur_comp_info[i]->height_in_blocks);
  if (errors->blockVisits > errors->mostBlockVisits) {
    std::snprintf(errors->message, sizeof errors->message,
                  "its %d scans go over the picture more than %d times, more than any JPEG needs",
                  decoder->input_scan_number, int(kMostPassesOverThePicture));
    std::longjmp(errors->jump, 1);
  }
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

// Sets up decoding within `memoryLimit` of libjpeg's own memory: a progressive file keeps every
// coefficient of the picture there.
bool startJpegDecoding(jpeg_decompress_struct& info, JpegErrors& errors, int64_t memoryLimit, JpegHeader& header) {
  if (setjmp(errors.jump)) return false;
  info.mem->max_memory_to_use = long(std::min<int64_t>(memoryLimit, std::numeric_limits<long>::max()));
  info.out_color_space = header.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&info);
  header.width = info.output_width;
  header.height = info.output_height;
  header.components = info.output_components;
  jpeg_read_icc_profile(&info, &header.profile, &header.profileSize);
  return true;
}

// What decoding the file will take, from its header.
struct JpegNeeds {
  int64_t blocks = 0;            // 8 x 8 blocks of every component
  bool buffered = false;         // progressive or one component a scan: every coefficient is kept
  int64_t coefficientBytes = 0;  // kept, when buffered
  static constexpr int64_t kTablesAndRows = 16 << 20;
};

JpegNeeds jpegNeeds(const jpeg_decompress_struct& info) {
  JpegNeeds needs;
  for (int i = 0; i < info.num_components; ++i)
    needs.blocks += int64_t(info.comp_info[i].width_in_blocks) * int64_t(info.comp_info[i].height_in_blocks);
  needs.buffered = info.progressive_mode || info.comps_in_scan < info.num_components;
  if (needs.buffered) needs.coefficientBytes = needs.blocks * int64_t(DCTSIZE2 * sizeof(JCOEF));
  return needs;
}

// A quarter of the machine's memory, for what libjpeg keeps of a picture beside the document:
// the document has its own limit.
int64_t machineMemoryForDecoding() {
  const long pages = sysconf(_SC_PHYS_PAGES), pageBytes = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageBytes <= 0) return int64_t(1) << 30;
  return int64_t(pages) / 4 * int64_t(pageBytes);
}

// Huffman coding spends at least a bit on every block (its DC difference), so a file holds at
// most eight blocks a byte. Arithmetic coding has no such floor: it is held to the same, or to
// a picture of 2 million blocks (85 megapixels of colour), whichever is more.
constexpr int64_t kBlocksAByte = 8;
constexpr int64_t kArithmeticBlocks = int64_t(1) << 21;

std::string jpegNeedsProblem(const jpeg_decompress_struct& info, const JpegNeeds& needs, const DocumentLimits& limits,
                             int64_t memoryLimit) {
  const std::string size = std::to_string(info.image_width) + " x " + std::to_string(info.image_height) + " pixels";
  if (limits.fileBytes > 0 && needs.blocks > kBlocksAByte * limits.fileBytes) {
    if (!info.arith_code)
      return "damaged: its header says " + size + ", more than a file of " + std::to_string(limits.fileBytes) +
             " bytes can hold";
    if (needs.blocks > kArithmeticBlocks)
      return "too large: an arithmetic-coded JPEG of " + size + " from a file of " + std::to_string(limits.fileBytes) +
             " bytes is more than this reader decodes";
  }
  if (needs.buffered && needs.coefficientBytes + JpegNeeds::kTablesAndRows > memoryLimit)
    return "too large: decoding this progressive JPEG of " + size + " takes " +
           std::to_string((needs.coefficientBytes + JpegNeeds::kTablesAndRows) >> 20) +
           " MiB beside the picture, more than the limit of " + std::to_string(memoryLimit >> 20) + " MiB";
  return {};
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

  if (!readJpegHeader(info, errors, file, header)) {
    if (errors.manager.msg_code == JERR_BAD_PRECISION)
      return "JPEG images of " + std::to_string(info.data_precision) +
             "-bit samples are not supported, only 8-bit ones: convert it first";
    return problemOf("damaged JPEG", errors);
  }
  info.progress = &progress;  // creating the decompressor cleared it
  if (header.space == JCS_CMYK || header.space == JCS_YCCK)
    return "CMYK JPEG images are not supported: convert to RGB first";
  if (std::string problem = documentSizeProblem(header.width, header.height, header.components, 8, limits);
      !problem.empty())
    return problem;
  const JpegNeeds needs = jpegNeeds(info);
  const int64_t memoryLimit = limits.largestDecoderBytes > 0 ? limits.largestDecoderBytes : machineMemoryForDecoding();
  if (std::string problem = jpegNeedsProblem(info, needs, limits, memoryLimit); !problem.empty()) return problem;
  errors.mostBlockVisits = kFreeBlockVisits + kMostPassesOverThePicture * needs.blocks;
  if (!startJpegDecoding(info, errors, needs.coefficientBytes + JpegNeeds::kTablesAndRows, header)) {
    if (errors.manager.msg_code == JERR_NO_BACKING_STORE || errors.manager.msg_code == JERR_OUT_OF_MEMORY)
      return "too large: there is not enough memory to decode this JPEG of " + std::to_string(header.width) + " x " +
             std::to_string(header.height) + " pixels";
    return problemOf("damaged JPEG", errors);
  }
  // A progressive file is decoded whole by now: damage found there needs no picture.
  if (needs.buffered && errors.warning[0]) return std::string("damaged or truncated JPEG (") + errors.warning + ")";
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
