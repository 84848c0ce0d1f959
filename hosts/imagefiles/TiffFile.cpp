// TIFF through libtiff: grey, RGB or palette images in strips or tiles, with or without alpha,
// turned upright as their orientation says; written as contiguous grey or RGB strips of 8 or
// 16-bit integer or 32-bit float samples. libtiff's messages go to handlers of this file,
// never to stderr.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "hosts/imagefiles/ImageCodecs.h"
#include "hosts/imagefiles/Orientation.h"
#include "hosts/imagefiles/TiffPixels.h"
#include "hosts/imagefiles/TiffStrips.h"

namespace corvantix::hosts {

namespace {

constexpr uint32_t kTiffIccProfileTag = 34675;
// libtiff's directories and tables need memory of their own even for the smallest image.
constexpr int64_t kTiffLeastAllocationLimit = 64 << 20;

// Only the first error is kept, cut to 511 characters, and later ones are dropped. Returning 1
// tells libtiff the message is dealt with, so its global handler, which would print it, is not
// called. `user` is the TiffMessages given to openTiff, so each handle reports to the object it
// was opened with.
int collectTiffError(TIFF*, void* user, const char* module, const char* format, va_list arguments) {
  auto& messages = *static_cast<TiffMessages*>(user);
  if (messages.first.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    messages.first = module && *module ? std::string(module) + ": " + text : std::string(text);
  }
  return 1;
}

int ignoreTiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// largestAllocation bounds every single allocation of libtiff's (0: no bound), whose strip
// buffers follow sizes the file states.
TIFF* openTiff(const std::string& path, const char* mode, TiffMessages& messages, int64_t largestAllocation = 0) {
  // The options are needed only while opening, because libtiff copies them into the handle, so
  // they are freed at once. `messages` is different: the handle keeps its address, so it must stay
  // where it is until the handle is closed.
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(largestAllocation));
  TIFFOpenOptionsSetErrorHandlerExtR(options, collectTiffError, &messages);
  TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreTiffWarning, nullptr);
  TIFF* tiff = TIFFOpenExt(path.c_str(), mode, options);
  TIFFOpenOptionsFree(options);
  return tiff;
}

std::string failure(const char* what, const TiffMessages& messages) {
  return messages.first.empty() ? std::string(what) : std::string(what) + " (" + messages.first + ")";
}

// `throughRgba` and `palette` exclude each other and pick the reader in readTiffFile; with neither
// set the samples are read as stored. `stored` is filled in for the palette and the stored case
// only, and `depth` stays 8 except in the stored case.
struct TiffLayout {
  bool colour = false, alpha = false, associatedAlpha = false;
  int16_t depth = 8;  // of the document
  bool throughRgba = false, palette = false;
  TiffSamples stored;
  const char* note = nullptr;  // a conversion the user is told of
};

// Stored samples the document keeps as they are, or converts to float with a note.
struct StoredKind {
  uint16_t bits, format;
  int16_t depth;
  const char* note;
};
// A row matches on bits and format together, since 16 and 32 bits each occur with two formats. The
// 8-bit, 16-bit integer and 32-bit float rows carry no note because nothing is converted.
constexpr StoredKind kStoredKinds[] = {
    {8, SAMPLEFORMAT_UINT, 8, nullptr},
    {16, SAMPLEFORMAT_UINT, 16, nullptr},
    {32, SAMPLEFORMAT_IEEEFP, 32, nullptr},
    {16, SAMPLEFORMAT_IEEEFP, 32, "16-bit float samples read as 32-bit float"},
    {32, SAMPLEFORMAT_UINT, 32, "32-bit integer samples read as 32-bit float"},
};

// Colour models libtiff's RGBA reading turns into 8-bit colour as other readers do: whether
// they are grey.
bool readAsRgba(uint16_t photometric, uint16_t bits, bool& grey) {
  // `grey` is set even when the answer is false. Grey of 8 bits with black as 0 is not taken here,
  // so it goes on to be read as stored, while white-as-0 images up to 8 bits are left to libtiff,
  // which inverts them.
  grey = photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK;
  if (photometric == PHOTOMETRIC_MINISBLACK) return bits == 1 || bits == 2 || bits == 4;
  if (photometric == PHOTOMETRIC_MINISWHITE) return bits <= 8;
  return photometric == PHOTOMETRIC_YCBCR && bits == 8;
}

// What this TIFF holds, or why it is refused.
std::string tiffLayout(TIFF* tiff, TiffLayout& layout) {
  uint16_t photometric = 0, planar = PLANARCONFIG_CONTIG, bits = 1, format = SAMPLEFORMAT_UINT, samples = 1;
  // The photometric tag has no default in TIFF, so a file without it is refused. The other tags
  // fall back to the standard's defaults, such as 1 bit and 1 sample.
  if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric)) return "the TIFF says nothing of its colours";
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  if (photometric == PHOTOMETRIC_SEPARATED) return "CMYK TIFF images are not supported: convert to RGB first";
  if (photometric == PHOTOMETRIC_PALETTE) {
    if (samples != 1 || bits > 8 || format != SAMPLEFORMAT_UINT)
      return "palette TIFF images of " + std::to_string(samples) + " samples of " + std::to_string(bits) +
             " bits are not supported";
    layout.palette = layout.colour = true;
    layout.stored = TiffSamples{bits, format, samples, planar == PLANARCONFIG_SEPARATE};
    return {};
  }
  bool grey = false;
  if (readAsRgba(photometric, bits, grey) && format == SAMPLEFORMAT_UINT) {
    layout.throughRgba = true;
    layout.colour = !grey;
    layout.alpha = samples > (photometric == PHOTOMETRIC_YCBCR             ? 3
                              : grey || photometric == PHOTOMETRIC_PALETTE ? 1
                                                                           : 3);
    layout.associatedAlpha = layout.alpha;  // libtiff's RGBA reading premultiplies
    return {};
  }
  if (photometric == PHOTOMETRIC_MINISBLACK)
    layout.colour = false;
  else if (photometric == PHOTOMETRIC_RGB)
    layout.colour = true;
  else
    return "TIFF colour model " + std::to_string(photometric) + " is not supported (grey, RGB or a palette only)";
  const StoredKind* kind = nullptr;
  for (const StoredKind& known : kStoredKinds)
    if (known.bits == bits && known.format == format) kind = &known;
  if (!kind)
    return "TIFF samples of " + std::to_string(bits) + " bits in format " + std::to_string(format) +
           " are not supported (8 or 16-bit integer, 16 or 32-bit float, 32-bit integer)";
  layout.depth = kind->depth;
  layout.note = kind->note;
  layout.stored = TiffSamples{bits, format, samples, planar == PLANARCONFIG_SEPARATE};
  // One sample more than the colours is taken as alpha, even when the file does not say what it
  // is: RGB passes with 3 or 4 samples, grey with 1 or 2. Only an extra sample marked as
  // associated makes readTiffFile divide the colour by it later.
  const int colourSamples = layout.colour ? 3 : 1;
  if (samples == colourSamples) return {};
  if (samples != colourSamples + 1)
    return "TIFF with " + std::to_string(samples) + " samples per pixel is not supported";
  uint16_t extraCount = 0;
  uint16_t* extraTypes = nullptr;
  layout.alpha = true;
  if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) && extraCount == 1)
    layout.associatedAlpha = extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;
  return {};
}

// Premultiplied colour back to straight colour, as the document keeps it.
void unassociateAlpha(EngineDocument& document) {
  // 16-bit samples are still the file's own here.
  const double full = document.depth == 32 ? 1.0 : document.depth == 16 ? 65535 : 255;
  const int alphaPlane = document.colourPlanes;
  for (int32_t y = 0; y < document.height; ++y)
    for (int32_t x = 0; x < document.width; ++x) {
      // Where alpha is zero the division has no answer, so the colour stays as stored.
      const double alpha = readDocumentSample(document, x, y, alphaPlane);
      if (alpha <= 0) continue;
      for (int plane = 0; plane < alphaPlane; ++plane) {
        // At 8 bits, colour 64 under alpha 128 gives 64 * 255 / 128 = 127.5, and the added half
        // makes it 128. Colour 200 under alpha 100 would give 510 and is capped at 255. Float
        // samples get neither the half nor the cap, so values above 1 survive.
        const double straight = readDocumentSample(document, x, y, plane) * full / alpha;
        writeDocumentSample(document, x, y, plane, document.depth == 32 ? straight : std::min(straight + 0.5, full));
      }
    }
}

// Declare it after the TiffMessages its handle reports to: locals are destroyed in reverse order,
// so the handle is closed while its messages still exist. Setting `tiff` to null takes the handle
// away from it, as writeTiffFile does before closing by hand.
struct TiffCloser {
  TIFF* tiff;
  ~TiffCloser() {
    if (tiff) TIFFClose(tiff);
  }
};

}  // namespace

// A file that cannot be opened counts as one page, so the error itself comes out when readTiffFile
// is called.
int32_t countTiffPages(const std::string& path) {
  TiffMessages messages;
  TiffCloser closer{openTiff(path, "r", messages, kTiffLeastAllocationLimit)};
  return closer.tiff ? int32_t(TIFFNumberOfDirectories(closer.tiff)) : 1;
}

// Settles the layout first, allocates the document to match, then lets one of three readers fill
// it in the file's stored row order. Alpha is divided out and the picture turned only after that.
// An empty string means success; any other result is the message for the user.
std::string readTiffFile(const std::string& path, EngineDocument& document, const DocumentLimits& limits,
                         PictureDetails& details) {
  TiffMessages messages;
  // The caller's limit is raised to at least 64 MiB, so that a small limit on pictures does not
  // keep libtiff from loading its own tables.
  TiffCloser closer{openTiff(path, "r", messages, std::max(limits.largestBytes, kTiffLeastAllocationLimit))};
  if (!closer.tiff) return failure("not a readable TIFF", messages);
  TIFF* tiff = closer.tiff;
  TiffLayout layout;
  if (std::string problem = tiffLayout(tiff, layout); !problem.empty()) return problem;
  uint32_t width = 0, height = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  if (std::string problem =
          allocateDocument(document, width, height, layout.colour, layout.depth, layout.alpha, limits);
      !problem.empty())
    return problem;
  // The same open file, not whatever its name may lead to by now; read, not mapped, so that the
  // file's pages do not stay resident beside the picture until the last strip is done.
  const std::string again = "/proc/self/fd/" + std::to_string(TIFFFileno(tiff));
  // Opening the /proc entry again gives a handle with a file position of its own, so threads
  // reading through several handles do not move each other's. The lambda holds `again` and
  // `limits` by reference and must not outlive this call.
  const TiffSource source{tiff, messages, [&](TiffMessages& theirs) {
                            return openTiff(again, "rm", theirs,
                                            std::max(limits.largestBytes, kTiffLeastAllocationLimit));
                          }};
  const std::string problem = layout.throughRgba ? readTiffAsRgba(tiff, document)
                              : layout.palette   ? readTiffPalette(source, layout.stored, document, limits)
                                                 : readStoredTiffSamples(source, layout.stored, document, limits);
  if (!problem.empty()) return failure(problem.c_str(), messages);
  // A reader can succeed although libtiff reported an error on the way. Such a picture is refused
  // too, rather than handed over with damaged parts.
  if (!messages.first.empty()) return failure("damaged TIFF", messages);
  if (layout.associatedAlpha) unassociateAlpha(document);
  // The profile's bytes belong to libtiff and go with the handle, so they are copied into the
  // document here.
  uint32_t profileSize = 0;
  void* profile = nullptr;
  if (TIFFGetField(tiff, kTiffIccProfileTag, &profileSize, &profile) && profile)
    document.iccProfile.assign(static_cast<uint8_t*>(profile), static_cast<uint8_t*>(profile) + profileSize);
  if (layout.note) details.notes.emplace_back(layout.note);
  float x = 0, y = 0;
  uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
  if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) && TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) && x > 0 && y > 0 &&
      unit != RESUNIT_NONE) {
    // Dots per centimetre become dots per inch: 100 per centimetre is 254 per inch. Without a unit
    // tag the inch applies; with RESUNIT_NONE the numbers give only a ratio, so no resolution is
    // recorded.
    const double perInch = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    details.metadata.dotsPerInchX = x * perInch;
    details.metadata.dotsPerInchY = y * perInch;
  }
  uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
  // Orientation 1 is already upright, and values outside 1 to 8 mean nothing in TIFF, so neither
  // counts as turned. This stays the last step, as everything before it works on rows in stored
  // order.
  details.metadata.turnedUpright = orientation >= 2 && orientation <= 8;
  return turnUpright(document, orientation);
}

namespace {

// A document row as the file holds it: 8-bit and float samples as they are, 16-bit ones as the
// file gets them.
void tiffFileRow(const void* context, uint32_t y, uint8_t* to) {
  // `context` is the RowsOfDocument whose address writeTiffFile puts in its TiffRowSource. `to`
  // must have room for a whole document row.
  const RowsOfDocument& rows = *static_cast<const RowsOfDocument*>(context);
  const EngineDocument& document = *rows.document;
  const size_t rowBytes = size_t(documentRowBytes(document));
  if (document.depth == 16)
    fileSamplesOfRow16(rows, y, to);
  else
    std::memcpy(to, document.pixels.data() + size_t(y) * rowBytes, rowBytes);
}

}  // namespace

// Stored uncompressed or deflated with a predictor; compressed strips are made on all processors.
std::string writeTiffFile(const std::string& path, const EngineDocument& document, const WriteOptions& options) {
  const ImageCompression compression = options.compression;
  const int planes = documentPlanes(document);
  const size_t rowBytes = size_t(documentRowBytes(document));
  const bool compressed = compression != ImageCompression::none;
  const RowsOfDocument source = rowsOfDocument(document, options);
  // `rows` keeps the address of `source`, so `source` has to live until the last strip is made.
  const TiffRowSource rows{uint32_t(document.height), rowBytes, planes, document.depth / 8, tiffFileRow, &source,
                           options.cancelled};
  // The same number goes into the ROWSPERSTRIP tag and to deflateTiffStrips. If the two differed,
  // the strips written would not hold the rows the tags promise.
  const uint32_t rowsPerStrip = tiffRowsPerStrip(rowBytes);

  TiffMessages messages;
  TiffCloser closer{openTiff(path, "w", messages)};
  if (!closer.tiff) return failure("cannot create the file", messages);
  TIFF* tiff = closer.tiff;
  // TIFFSetField takes variable arguments and reads each one as the type its tag calls for, hence
  // the explicit casts. The tags that describe the layout must be set before the first strip or
  // row is written.
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(document.width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(document.height));
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(planes));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(document.depth));
  TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, uint16_t(document.depth == 32 ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT));
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
               uint16_t(document.colourPlanes == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK));
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
  // Compression comes before the predictor, because libtiff knows the predictor tag only once a
  // codec that uses it has been chosen.
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, uint16_t(compressed ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_NONE));
  if (compressed)
    TIFFSetField(tiff, TIFFTAG_PREDICTOR,
                 uint16_t(document.depth == 32 ? PREDICTOR_FLOATINGPOINT : PREDICTOR_HORIZONTAL));
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
  // The document holds straight colour, so its alpha is declared unassociated. That sample is
  // already counted in SAMPLESPERPIXEL through `planes`.
  if (document.transparency) {
    const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
  }
  if (const PictureMetadata* metadata = options.metadata;
      metadata && metadata->dotsPerInchX > 0 && metadata->dotsPerInchY > 0) {
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(metadata->dotsPerInchX));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(metadata->dotsPerInchY));
  }
  if (!document.iccProfile.empty())
    TIFFSetField(tiff, kTiffIccProfileTag, uint32_t(document.iccProfile.size()), document.iccProfile.data());

  // TIFFWriteRawStrip stores the bytes untouched, past libtiff's own codec, so deflateTiffStrips
  // has to deliver them already predicted and deflated as the tags say. The const_cast only
  // satisfies libtiff's signature.
  if (compressed) {
    // Each strip is written as soon as it and those before it are compressed.
    std::string problem =
        deflateTiffStrips(rows, rowsPerStrip, compression, [&](uint32_t strip, const uint8_t* bytes, size_t count) {
          return !writeCancelled(options) &&
                 TIFFWriteRawStrip(tiff, strip, const_cast<uint8_t*>(bytes), tmsize_t(count)) >= 0;
        });
    // The callback returns false both for a cancelled write and for a failed one, so the cancel
    // state is asked again to tell which it was.
    if (problem == kStripNotWritten)
      return writeCancelled(options) ? kWriteCancelled : failure("cannot write the TIFF", messages);
    if (!problem.empty()) return problem;
  } else {
    std::vector<uint8_t> row(rowBytes);
    for (int32_t y = 0; y < document.height; ++y) {
      if (writeCancelled(options)) return kWriteCancelled;
      tiffFileRow(&source, uint32_t(y), row.data());
      if (TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) < 0) return failure("cannot write the TIFF", messages);
    }
  }
  // The handle is taken from the closer first, or it would be closed twice. TIFFClose returns
  // nothing, so the flush is checked by its result and errors from the close show only in
  // `messages`, which is why that is looked at last.
  TIFF* written = closer.tiff;
  closer.tiff = nullptr;
  const bool flushed = TIFFFlush(written) == 1;
  TIFFClose(written);
  if (!flushed || !messages.first.empty()) return failure("cannot write the TIFF", messages);
  return {};
}

}  // namespace corvantix::hosts
