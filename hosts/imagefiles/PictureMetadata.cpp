#include "hosts/imagefiles/PictureMetadata.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <mutex>
#include <new>

namespace corvantix::hosts {

namespace {

// The XMP toolkit is not thread-safe: a batch reads one picture while it writes another.
std::mutex xmpToolkit;

void lockXmpToolkit(void*, bool lock) {
  if (lock)
    xmpToolkit.lock();
  else
    xmpToolkit.unlock();
}

// exiv2's XMP toolkit must be started once before threads use it, and it talks on stderr.
// Starting fails only when memory runs out, with an error of the toolkit's own.
void startExiv2() {
  static const bool started = [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    try {
      Exiv2::XmpParser::initialize(lockXmpToolkit, nullptr);
    } catch (...) {
      throw std::bad_alloc();
    }
    // The namespaces a picture's XMP registers are the toolkit's until it is stopped.
    std::atexit([] { Exiv2::XmpParser::terminate(); });
    return true;
  }();
  (void)started;
}

// Tags that describe how a file stores its pixels, not the picture: the written file has its own.
constexpr const char* kLayoutTags[] = {
    "NewSubfileType",
    "SubfileType",
    "ImageWidth",
    "ImageLength",
    "BitsPerSample",
    "Compression",
    "PhotometricInterpretation",
    "FillOrder",
    "StripOffsets",
    "SamplesPerPixel",
    "RowsPerStrip",
    "StripByteCounts",
    "PlanarConfiguration",
    "Predictor",
    "TileWidth",
    "TileLength",
    "TileOffsets",
    "TileByteCounts",
    "ExtraSamples",
    "SampleFormat",
    "SubIFDs",
    "JPEGTables",
    "InterColorProfile",
    "XMLPacket",
    "IPTCNAA",
    "ImageResources",
};

bool isLayoutTag(const Exiv2::Exifdatum& datum) {
  if (datum.groupName() != "Image") return false;
  const std::string tag = datum.tagName();
  return std::any_of(std::begin(kLayoutTags), std::end(kLayoutTags), [&](const char* name) { return tag == name; });
}

// The picture's new size where the blocks state one, and orientation 1 once turned upright.
void followPicture(Exiv2::ExifData& exif, const PictureMetadata& metadata, int32_t width, int32_t height) {
  for (const char* key : {"Exif.Photo.PixelXDimension", "Exif.Photo.PixelYDimension"}) {
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    if (found == exif.end()) continue;
    const int32_t side = std::strcmp(key, "Exif.Photo.PixelXDimension") == 0 ? width : height;
    if (found->typeId() == Exiv2::unsignedShort && side <= 0xFFFF)
      found->setValue(std::to_string(side));
    else
      *found = uint32_t(side);
  }
  if (metadata.turnedUpright)
    if (const auto found = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")); found != exif.end())
      *found = uint16_t(1);
}

void followPicture(Exiv2::XmpData& xmp, const PictureMetadata& metadata, int32_t width, int32_t height) {
  const std::pair<const char*, int32_t> sides[] = {{"Xmp.exif.PixelXDimension", width},
                                                   {"Xmp.exif.PixelYDimension", height},
                                                   {"Xmp.tiff.ImageWidth", width},
                                                   {"Xmp.tiff.ImageLength", height}};
  for (const auto& [key, side] : sides)
    if (const auto found = xmp.findKey(Exiv2::XmpKey(key)); found != xmp.end()) found->setValue(std::to_string(side));
  if (metadata.turnedUpright)
    if (const auto found = xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation")); found != xmp.end()) found->setValue("1");
}

}  // namespace

std::string readPictureMetadata(const std::string& path, ImageFileFormat format, PictureMetadata& metadata) {
  if (format == ImageFileFormat::exr) return {};
  try {
    startExiv2();
    const auto image = Exiv2::ImageFactory::open(path, false);
    if (!image.get()) return {};
    image->readMetadata();
    Exiv2::ExifData exif = image->exifData();
    for (auto datum = exif.begin(); datum != exif.end();) datum = isLayoutTag(*datum) ? exif.erase(datum) : ++datum;
    // A thumbnail would show the picture as it was before the filter.
    Exiv2::ExifThumb(exif).erase();
    if (!exif.empty()) {
      Exiv2::Blob blob;
      Exiv2::ExifParser::encode(blob, image->byteOrder() == Exiv2::bigEndian ? Exiv2::bigEndian : Exiv2::littleEndian,
                                exif);
      metadata.exif.assign(blob.begin(), blob.end());
    }
    if (!image->iptcData().empty()) {
      const Exiv2::DataBuf iptc = Exiv2::IptcParser::encode(image->iptcData());
      metadata.iptc.assign(iptc.pData_, iptc.pData_ + iptc.size_);
    }
    metadata.xmp = image->xmpPacket();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& failure) {
    metadata.exif.clear();
    metadata.iptc.clear();
    metadata.xmp.clear();
    return std::string("its metadata cannot be read and is not kept (") + failure.what() + ")";
  } catch (...) {  // the XMP toolkit's own errors
    metadata.exif.clear();
    metadata.iptc.clear();
    metadata.xmp.clear();
    return "its metadata cannot be read and is not kept";
  }
  return {};
}

std::string writePictureMetadata(const std::string& path, ImageFileFormat format, const PictureMetadata& metadata,
                                 int32_t width, int32_t height) {
  if (format == ImageFileFormat::exr) return {};
  try {
    startExiv2();
    // exiv2 makes the new file in memory and writes it over the one at `path`.
    const auto image = Exiv2::ImageFactory::open(path, false);
    if (!image.get()) return "cannot read it back for its metadata";
    image->readMetadata();
    if (!metadata.exif.empty()) {
      Exiv2::ExifData exif;
      Exiv2::ExifParser::decode(exif, metadata.exif.data(), uint32_t(metadata.exif.size()));
      followPicture(exif, metadata, width, height);
      // A TIFF's own tags describe its pixels; the picture's tags join them.
      Exiv2::ExifData& target = image->exifData();
      for (const Exiv2::Exifdatum& datum : exif)
        if (!isLayoutTag(datum)) target[datum.key()].setValue(&datum.value());
    }
    if (!metadata.iptc.empty()) {
      Exiv2::IptcData iptc;
      Exiv2::IptcParser::decode(iptc, metadata.iptc.data(), uint32_t(metadata.iptc.size()));
      image->setIptcData(iptc);
    }
    if (!metadata.xmp.empty()) {
      Exiv2::XmpData xmp;
      if (Exiv2::XmpParser::decode(xmp, metadata.xmp) == 0) {
        followPicture(xmp, metadata, width, height);
        image->setXmpData(xmp);
      }
    }
    image->writeMetadata();
    return {};
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& failure) {
    return std::string("cannot write its metadata (") + failure.what() + ")";
  } catch (...) {  // the XMP toolkit's own errors
    return "cannot write its metadata";
  }
}

}  // namespace corvantix::hosts
