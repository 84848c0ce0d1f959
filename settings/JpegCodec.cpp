// libjpeg reports errors through a callback that must not return. It jumps back here with
// longjmp, so the functions that call setjmp hold nothing that needs a destructor: only
// libjpeg's own records, which jpeg_destroy releases.
#include "settings/JpegCodec.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

#include "settings/MakerInfo.h"

namespace corvantix {

namespace {

// The program's own tables for quality 80, in natural (row-major) order.
constexpr int kTableQuality = 80;
constexpr unsigned int kLuminanceTable[DCTSIZE2] = {
    2, 2, 2, 2, 3, 4,  5,  6,  2, 2, 2, 2, 3,  4,  5,  6,  2, 2, 2, 2, 4,  5,  7,  9,  2, 2, 2, 4,  5,  7,  9,  12,
    3, 3, 4, 5, 8, 13, 12, 12, 4, 4, 5, 7, 13, 12, 12, 12, 5, 5, 7, 9, 12, 12, 12, 12, 6, 6, 9, 12, 12, 12, 12, 12,
};
constexpr unsigned int kChrominanceTable[DCTSIZE2] = {
    3,  3,  5,  9,  10, 15, 15, 15, 3,  4,  6,  13, 14, 12, 12, 12, 5,  6,  9,  14, 12, 12,
    12, 12, 9,  13, 14, 12, 12, 12, 12, 12, 10, 14, 12, 12, 12, 12, 12, 12, 15, 12, 12, 12,
    12, 12, 12, 12, 15, 12, 12, 12, 12, 12, 12, 12, 15, 12, 12, 12, 12, 12, 12, 12,
};

// Beyond this a stream is refused before libjpeg sizes its buffers by it.
constexpr unsigned long kMaxDecodedPixels = 4096ul * 4096ul;
// A segment's 16-bit length field counts its own two bytes, which leaves 65535 - 2 for the
// payload.
constexpr std::size_t kMaxSegmentPayload = 65533;

struct ErrorTrap {
  jpeg_error_mgr manager;  // first, so libjpeg's pointer to it is a pointer to the trap
  std::jmp_buf jump;
};

// The jump makes setjmp return 1, which leads into the clean-up branch of whichever function armed
// the trap.
[[noreturn]] void jumpToTrap(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1); }

// The standard handler would print to stderr.
void discardMessage(j_common_ptr) {}

// jpeg_std_error fills in every handler, so the two replacements must come after it. The trap is
// usable only once setjmp has filled its jump buffer; no libjpeg call that can fail may come
// earlier.
jpeg_error_mgr* armTrap(ErrorTrap& trap) {
  jpeg_error_mgr* manager = jpeg_std_error(&trap.manager);
  manager->error_exit = jumpToTrap;
  manager->output_message = discardMessage;
  return manager;
}

void startDestination(j_compress_ptr) {}
// The caller's buffer is the only one, so there is nowhere to flush to. libjpeg calls this as soon
// as no byte is free, so capacity has to exceed the stream by at least one byte.
boolean destinationFull(j_compress_ptr info) {
  ERREXIT(info, JERR_BUFFER_SIZE);
  return FALSE;
}
void finishDestination(j_compress_ptr) {}

void startSource(j_decompress_ptr) {}
// The whole stream is in memory from the start, so needing more means it was cut short.
boolean sourceExhausted(j_decompress_ptr info) {
  ERREXIT(info, JERR_INPUT_EOF);
  return FALSE;
}
// The length comes from the stream, so it is checked before the pointer moves: a skip of 12 with
// 10 bytes left ends in the trap.
void skipSource(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* source = info->src;
  if (static_cast<unsigned long>(count) > source->bytes_in_buffer) ERREXIT(info, JERR_INPUT_EOF);
  source->next_input_byte += count;
  source->bytes_in_buffer -= std::size_t(count);
}
void finishSource(j_decompress_ptr) {}

void writeSegment(j_compress_ptr info, int marker, const uint8_t* payload, std::size_t size) {
  if (payload) jpeg_write_marker(info, marker, payload, unsigned(size));
}

// Call it after jpeg_set_defaults, which creates the components and would overwrite the tables and
// sampling factors chosen here.
void useProgramTables(j_compress_ptr info, int quality) {
  if (quality == kTableQuality) {
    // A scale of 100 percent takes the table entries as they are. Slot 0 serves luminance and slot
    // 1 both chrominance components.
    jpeg_add_quant_table(info, 0, kLuminanceTable, 100, FALSE);
    jpeg_add_quant_table(info, 1, kChrominanceTable, 100, FALSE);
  } else {
    jpeg_set_quality(info, quality, FALSE);
  }
  // Equal factors keep the colour components at full resolution, where libjpeg's default would
  // halve them both ways.
  for (int c = 0; c < info->num_components; ++c) {
    info->comp_info[c].h_samp_factor = 1;
    info->comp_info[c].v_samp_factor = 1;
  }
  // Optimal Huffman codes need statistics of the whole picture, so libjpeg holds back the coded
  // pixels until jpeg_finish_compress. A buffer that is too small may therefore fail only there.
  info->optimize_coding = TRUE;
}

// width is the clipped column count, not the stream's. A gray sample of 90 becomes 90, 90, 90,
// 255.
void storeRow(const JSAMPLE* row, int components, int width, uint8_t* target) {
  for (int x = 0; x < width; ++x, target += 4) {
    const JSAMPLE* in = row + x * components;
    target[0] = in[0];
    target[1] = components == 3 ? in[1] : in[0];
    target[2] = components == 3 ? in[2] : in[0];
    target[3] = 255;
  }
}

// Everything libjpeg changes lives here, outside the frame that calls setjmp, so its
// values are well defined after the jump back.
struct CompressJob {
  const uint8_t* rgb;
  int width, height, quality;
  JpegSegments segments;
  jpeg_compress_struct info;
  ErrorTrap trap;
  jpeg_destination_mgr destination;
  std::size_t capacity;
  std::size_t written;
};

void compressInTrap(CompressJob* job) {
  jpeg_compress_struct* info = &job->info;
  info->err = armTrap(job->trap);
  // Zero on the first pass, 1 after an error. Destroying is valid even if creation failed early,
  // because the job starts zeroed and libjpeg skips a null memory manager.
  if (setjmp(job->trap.jump)) {
    jpeg_destroy_compress(info);
    job->written = 0;
    return;
  }
  // This clears the record except for the error manager, so err is set before it and dest after
  // it.
  jpeg_create_compress(info);

  job->destination.init_destination = startDestination;
  job->destination.empty_output_buffer = destinationFull;
  job->destination.term_destination = finishDestination;
  info->dest = &job->destination;

  info->image_width = JDIMENSION(job->width);
  info->image_height = JDIMENSION(job->height);
  info->input_components = 3;
  info->in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, which must be set by now.
  jpeg_set_defaults(info);
  useProgramTables(info, job->quality);

  jpeg_start_compress(info, TRUE);
  // Markers are accepted only between jpeg_start_compress and the first scanline.
  const std::size_t commentSize = std::strlen(kMakerWebsite) + 1;  // with its terminator
  writeSegment(info, JPEG_COM, reinterpret_cast<const uint8_t*>(kMakerWebsite), commentSize);
  writeSegment(info, JPEG_APP0 + 1, job->segments.exif, job->segments.exifSize);
  writeSegment(info, JPEG_APP0 + 13, job->segments.iptc, job->segments.iptcSize);

  const std::size_t stride = std::size_t(job->width) * 3;
  while (info->next_scanline < info->image_height) {
    // libjpeg's row type is not const, though it only reads the row. At a width of 100, row 2
    // starts at byte 600.
    JSAMPROW row = const_cast<JSAMPLE*>(job->rgb + stride * info->next_scanline);
    jpeg_write_scanlines(info, &row, 1);
  }
  jpeg_finish_compress(info);
  // Correct only after finishing, which writes the last bytes. A capacity of 1000 with 400 left
  // free gives 600.
  job->written = job->capacity - job->destination.free_in_buffer;
  jpeg_destroy_compress(info);
}

struct DecompressJob {
  const uint8_t* bytes;
  std::size_t count;
  Rgba8Pixels target;
  jpeg_decompress_struct info;
  ErrorTrap trap;
  jpeg_source_mgr source;
  JpegDecodeResult result;
};

void decompressInTrap(DecompressJob* job) {
  jpeg_decompress_struct* info = &job->info;
  info->err = armTrap(job->trap);
  // Unlike compression, the result is kept: rows and columns tell how much was stored, and
  // complete is still false from the job's initialisation.
  if (setjmp(job->trap.jump)) {
    jpeg_destroy_decompress(info);
    return;
  }
  jpeg_create_decompress(info);

  job->source.next_input_byte = job->bytes;
  job->source.bytes_in_buffer = job->count;
  job->source.init_source = startSource;
  job->source.fill_input_buffer = sourceExhausted;
  job->source.skip_input_data = skipSource;
  job->source.resync_to_restart = jpeg_resync_to_restart;
  job->source.term_source = finishSource;
  info->src = &job->source;

  jpeg_read_header(info, TRUE);
  if (info->num_components != 1 && info->num_components != 3) ERREXIT(info, JERR_BAD_J_COLORSPACE);
  // The product counts, not the sides: 8192 × 2048 just passes.
  if (static_cast<unsigned long>(info->image_width) * info->image_height > kMaxDecodedPixels)
    ERREXIT(info, JERR_IMAGE_TOO_BIG);
  // Reading the header sets a default here, and starting the decompressor uses it, so the choice
  // belongs between the two.
  info->out_color_space = info->num_components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_start_decompress(info);

  const Rgba8Pixels& target = job->target;
  const int components = info->output_components;
  const int columns = int(info->output_width) < target.width ? int(info->output_width) : target.width;
  const JDIMENSION rows = int(info->output_height) < target.height ? info->output_height : JDIMENSION(target.height);
  // libjpeg writes full rows, so the buffer has the stream's width even when the target is
  // narrower. It belongs to the image pool and is released with it.
  JSAMPARRAY row = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                              info->output_width * JDIMENSION(components), 1);
  job->result.columns = columns;
  while (info->output_scanline < rows) {
    // Worked out before the read, which advances output_scanline.
    uint8_t* destination = target.bytes + std::size_t(info->output_scanline) * std::size_t(target.width) * 4;
    if (jpeg_read_scanlines(info, row, 1) != 1) ERREXIT(info, JERR_INPUT_EOF);
    storeRow(row[0], components, columns, destination);
    // Updated only after the row is stored, so an error in the next read leaves an exact count.
    job->result.rows = int(info->output_scanline);
  }
  // jpeg_finish_decompress raises an error while rows are unread, so a picture taller than the
  // target is aborted instead. That too counts as complete.
  if (info->output_scanline < info->output_height)
    jpeg_abort_decompress(info);
  else
    jpeg_finish_decompress(info);
  jpeg_destroy_decompress(info);
  job->result.complete = true;
}

}  // namespace

std::size_t compressJpeg(const uint8_t* rgb, int width, int height, int quality, const JpegSegments& segments,
                         uint8_t* out, std::size_t capacity) {
  if (!rgb || !out || capacity == 0 || width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION ||
      height > JPEG_MAX_DIMENSION || segments.exifSize > kMaxSegmentPayload || segments.iptcSize > kMaxSegmentPayload)
    return 0;
  // Zeroed, and owned by a frame that does not call setjmp, so its fields can be read after a
  // jump.
  CompressJob job{};
  job.rgb = rgb;
  job.width = width;
  job.height = height;
  job.quality = quality;
  job.segments = segments;
  job.destination.next_output_byte = out;
  job.destination.free_in_buffer = capacity;
  job.capacity = capacity;
  compressInTrap(&job);
  return job.written;
}

JpegDecodeResult decompressJpeg(const uint8_t* bytes, std::size_t count, Rgba8Pixels target) {
  if (!bytes || count == 0 || !target.bytes || target.width <= 0 || target.height <= 0) return {0, 0, false};
  DecompressJob job{};
  job.bytes = bytes;
  job.count = count;
  job.target = target;
  decompressInTrap(&job);
  return job.result;
}

}  // namespace corvantix
