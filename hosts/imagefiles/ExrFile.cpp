// OpenEXR through its C++ library: R, G, B (in either case, of the first layer that has them,
// in the first part that has them), else Y, with RY and BY made colour, and an optional A
// channel, half or float, read as 32-bit float; the data window's corner is kept as the
// picture's origin, the display window and the attributes that describe the picture as its
// metadata. OpenEXR colour is premultiplied by alpha, a document's is not: the colour is divided
// on reading and multiplied on writing. EXR keeps no colour profile; a written file drops it.
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputPart.h>
#include <ImfMultiPartInputFile.h>
#include <ImfOutputFile.h>
#include <ImfPartType.h>
#include <ImfRgbaFile.h>
#include <ImfStdIO.h>
#include <ImfThreading.h>
#include <sched.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>

#include "hosts/engine/QuotedExcerpt.h"
#include "hosts/imagefiles/ImageCodecs.h"
#include "hosts/imagefiles/ParallelWork.h"

namespace corvantix::hosts {

namespace {

// The channel names a written file gives each document plane, by colour planes and transparency.
std::vector<const char*> channelNames(bool colour, bool alpha) {
  std::vector<const char*> names = colour ? std::vector<const char*>{"R", "G", "B"} : std::vector<const char*>{"Y"};
  if (alpha) names.push_back("A");
  return names;
}

// A slice of one plane of the document, placed so that the data window's corner is its first pixel.
Imf::Slice planeSlice(EngineDocument& document, int plane, const Imath::Box2i& window) {
  const size_t pixelBytes = size_t(documentPlanes(document)) * sizeof(float);
  const size_t rowBytes = size_t(documentRowBytes(document));
  char* first = reinterpret_cast<char*>(document.pixels.data()) + size_t(plane) * sizeof(float);
  char* origin =
      first - ptrdiff_t(window.min.x) * ptrdiff_t(pixelBytes) - ptrdiff_t(window.min.y) * ptrdiff_t(rowBytes);
  return Imf::Slice(Imf::FLOAT, origin, pixelBytes, rowBytes);
}

// A little-endian 32-bit integer of the header, or false at the file's end.
bool readExrInt(std::ifstream& file, int32_t& value) {
  uint8_t bytes[4];
  if (!file.read(reinterpret_cast<char*>(bytes), 4)) return false;
  value = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
  return true;
}

// A zero-terminated name of at most 255 characters (the longest OpenEXR allows).
bool readExrName(std::ifstream& file, std::string& name) {
  name.clear();
  for (char c; file.get(c);) {
    if (c == 0) return true;
    if (name.size() == 255) return false;
    name += c;
  }
  return false;
}

// OpenEXR's C++ reader allocates what each header attribute says it holds before it reads a
// byte of it, so the headers are walked first: every attribute must fit in the file, and every
// data window within the largest side.
std::string exrHeaderProblem(const std::string& path, const DocumentLimits& limits) {
  std::ifstream file(path, std::ios::binary);
  file.seekg(0, std::ios::end);
  const int64_t length = file.tellg();
  file.seekg(5);
  const bool multipart = (file.get() & 0x10) != 0;  // bit 12 of the version field
  file.seekg(8);
  int attributes = 0;
  for (std::string name, type; readExrName(file, name);) {
    if (name.empty()) {
      // One header ends; in a multi-part file an empty header ends them all.
      if (!multipart || attributes == 0) return {};
      attributes = 0;
      continue;
    }
    int32_t size = 0;
    if (!readExrName(file, type) || !readExrInt(file, size)) break;
    if (size < 0 || size > length - int64_t(file.tellg()))
      return "damaged OpenEXR (the attribute \"" + excerpt(name) + "\" is longer than the file)";
    ++attributes;
    if (name == "dataWindow" && type == "box2i" && size == 16) {
      int32_t box[4] = {};
      for (int32_t& value : box)
        if (!readExrInt(file, value)) break;
      if (std::string problem = documentSideProblem(int64_t(box[2]) - box[0] + 1, int64_t(box[3]) - box[1] + 1, limits);
          !problem.empty())
        return problem;
    } else {
      file.seekg(size, std::ios::cur);
    }
  }
  return "damaged OpenEXR (the header ends early)";
}

}  // namespace

namespace {

// OpenEXR decodes and encodes blocks of lines on a thread pool of its own; it starts with none.
void useEveryProcessor() {
  static const bool started = [] {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    Imf::setGlobalThreadCount(sched_getaffinity(0, sizeof mask, &mask) == 0 ? CPU_COUNT(&mask) : 1);
    return true;
  }();
  (void)started;
}

// The most bytes of samples one byte of each compression's data can give: deflate's ceiling
// for ZIP (a little more behind PXR24's 24-bit floats), RLE's runs of 128, B44's blocks of 32
// bytes in 14 or, flat, in 3; wavelets and DCT have no such ceiling and get a generous one.
int64_t largestExpansion(Imf::Compression compression) {
  switch (compression) {
    case Imf::NO_COMPRESSION: return 1;
    case Imf::RLE_COMPRESSION: return 128;
    case Imf::ZIPS_COMPRESSION:
    case Imf::ZIP_COMPRESSION: return 1032;
    case Imf::PXR24_COMPRESSION: return 1400;
    case Imf::B44_COMPRESSION: return 3;
    case Imf::B44A_COMPRESSION: return 11;
    default: return int64_t(1) << 16;
  }
}

// A data window enlarged by damage reads its missing lines as black, and OpenEXR says nothing
// of it: the file must be large enough to hold the samples the window asks for.
std::string missingPixelData(const Imf::Header& header, int64_t width, int64_t height, const DocumentLimits& limits) {
  if (limits.fileBytes <= 0) return {};
  int64_t bytes = 0;
  for (auto channel = header.channels().begin(); channel != header.channels().end(); ++channel) {
    const Imf::Channel& kind = channel.channel();
    const int64_t sampleBytes = kind.type == Imf::HALF ? 2 : 4;
    bytes += width / std::max(kind.xSampling, 1) * (height / std::max(kind.ySampling, 1)) * sampleBytes;
  }
  if (bytes <= 0 || (bytes - 1) / largestExpansion(header.compression()) < limits.fileBytes) return {};
  return "damaged OpenEXR (pixel data is missing: its window of " + std::to_string(width) + " x " +
         std::to_string(height) + " pixels needs more than the file's " + std::to_string(limits.fileBytes) + " bytes)";
}

char lowerLetter(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The channel of a layer ("" or "diffuse.") whose last letter is `letter`, in either case.
const char* channelOf(const Imf::ChannelList& channels, const std::string& layer, char letter) {
  for (const char c : {letter, lowerLetter(letter)})
    if (const auto found = channels.find(layer + c); found != channels.end()) return found.name();
  return nullptr;
}

// What a part's channels give the document: its colour (or grey) and alpha channels.
struct ExrChannels {
  std::vector<std::string> names;  // one a plane: R G B or Y, then A
  bool colour = false, alpha = false;
  bool chroma = false;  // Y, RY and BY: colour through OpenEXR's own conversion
  std::string layer;
};

// The layers, "" first: the prefixes before the last dot of the channel names.
std::vector<std::string> layersOf(const Imf::ChannelList& channels) {
  std::vector<std::string> layers{""};
  for (auto channel = channels.begin(); channel != channels.end(); ++channel) {
    const std::string name = channel.name();
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) continue;
    const std::string layer = name.substr(0, dot + 1);
    if (std::find(layers.begin(), layers.end(), layer) == layers.end()) layers.push_back(layer);
  }
  return layers;
}

// RGB (colour) or Y (not) in the first layer that has them; luminance with chroma where there is.
bool findChannels(const Imf::ChannelList& channels, bool colour, ExrChannels& found) {
  for (const std::string& layer : layersOf(channels)) {
    std::vector<std::string> names;
    for (const char letter : colour ? std::string("RGB") : std::string("Y"))
      if (const char* name = channelOf(channels, layer, letter)) names.emplace_back(name);
    if (names.size() != (colour ? 3u : 1u)) continue;
    found.colour = colour;
    found.layer = layer;
    found.chroma = !colour && channels.findChannel(layer + "RY") && channels.findChannel(layer + "BY");
    const char* alpha = channelOf(channels, layer, 'A');
    found.alpha = alpha != nullptr;
    if (alpha) names.emplace_back(alpha);
    found.names = std::move(names);
    return true;
  }
  return false;
}

// Luminance and chroma made colour by OpenEXR's own reader (the first part only).
std::string readChromaExr(const std::string& path, const ExrChannels& found, EngineDocument& document,
                          const DocumentLimits& limits) {
  Imf::RgbaInputFile file(path.c_str(),
                          found.layer.empty() ? std::string() : found.layer.substr(0, found.layer.size() - 1));
  const Imath::Box2i window = file.dataWindow();
  const int64_t width = int64_t(window.max.x) - window.min.x + 1, height = int64_t(window.max.y) - window.min.y + 1;
  if (std::string problem = allocateDocument(document, width, height, true, 32, found.alpha, limits); !problem.empty())
    return problem;
  if (std::string problem = missingPixelData(file.header(), width, height, limits); !problem.empty()) return problem;
  if (!file.isComplete()) return "damaged OpenEXR (pixel data is missing)";
  std::vector<Imf::Rgba> rows(size_t(width) * size_t(std::min<int64_t>(height, 64)));
  const int planes = documentPlanes(document);
  for (int64_t top = 0; top < height; top += 64) {
    const int64_t count = std::min<int64_t>(64, height - top);
    const int first = int(window.min.y + top);
    file.setFrameBuffer(rows.data() - window.min.x - ptrdiff_t(first) * ptrdiff_t(width), 1, size_t(width));
    file.readPixels(first, int(first + count - 1));
    float* to = reinterpret_cast<float*>(document.pixels.data()) + size_t(top) * size_t(width) * size_t(planes);
    for (size_t i = 0; i < size_t(count) * size_t(width); ++i) {
      const Imf::Rgba& pixel = rows[i];
      *to++ = float(pixel.r);
      *to++ = float(pixel.g);
      *to++ = float(pixel.b);
      if (found.alpha) *to++ = float(pixel.a);
    }
  }
  return {};
}

// The pixels of one part through the general reader, every channel as float.
std::string readExrPart(Imf::InputPart& part, const ExrChannels& found, EngineDocument& document,
                        const DocumentLimits& limits, PictureDetails& details) {
  const Imath::Box2i window = part.header().dataWindow();
  const int64_t width = int64_t(window.max.x) - window.min.x + 1, height = int64_t(window.max.y) - window.min.y + 1;
  if (std::string problem = allocateDocument(document, width, height, found.colour, 32, found.alpha, limits);
      !problem.empty())
    return problem;
  if (std::string problem = missingPixelData(part.header(), width, height, limits); !problem.empty()) return problem;
  if (!part.isComplete()) return "damaged OpenEXR (pixel data is missing)";
  Imf::FrameBuffer frame;
  for (size_t plane = 0; plane < found.names.size(); ++plane)
    frame.insert(found.names[plane], planeSlice(document, int(plane), window));
  part.setFrameBuffer(frame);
  part.readPixels(window.min.y, window.max.y);
  details.originX = window.min.x;
  details.originY = window.min.y;
  return {};
}

// Straight colour from premultiplied: where alpha is 0 the colour is light without coverage
// and stays as it is.
void unpremultiply(EngineDocument& document) {
  if (!document.transparency) return;
  const size_t planes = size_t(documentPlanes(document));
  float* sample = reinterpret_cast<float*>(document.pixels.data());
  const size_t pixels = size_t(document.width) * size_t(document.height);
  for (size_t i = 0; i < pixels; ++i, sample += planes) {
    const float alpha = sample[planes - 1];
    if (alpha == 0.0f || alpha == 1.0f) continue;
    for (size_t plane = 0; plane + 1 < planes; ++plane) sample[plane] /= alpha;
  }
}

constexpr int kExrFileVersion = 2;  // what attribute values are stored as

// Attributes that say how the file lays out its pixels are the writer's own; a preview would
// show the picture as it was before the filter.
constexpr const char* kLayoutAttributes[] = {
    "channels",
    "compression",
    "dataWindow",
    "displayWindow",
    "lineOrder",
    "tiles",
    "type",
    "name",
    "version",
    "chunkCount",
    "view",
    "maxSamplesPerPixel",
    "zipCompressionLevel",
    "dwaCompressionLevel",
    "preview",
    "multiView",
};

void keepPictureDescription(const Imf::Header& header, PictureMetadata& metadata) {
  const Imath::Box2i& display = header.displayWindow();
  metadata.hasDisplayWindow = true;
  metadata.displayWindow[0] = display.min.x;
  metadata.displayWindow[1] = display.min.y;
  metadata.displayWindow[2] = display.max.x;
  metadata.displayWindow[3] = display.max.y;
  for (auto attribute = header.begin(); attribute != header.end(); ++attribute) {
    const std::string name = attribute.name();
    const Imf::Attribute& value = attribute.attribute();
    if (std::any_of(std::begin(kLayoutAttributes), std::end(kLayoutAttributes),
                    [&](const char* layout) { return name == layout; }) ||
        !Imf::Attribute::knownType(value.typeName()))
      continue;
    Imf::StdOSStream bytes;
    value.writeValueTo(bytes, kExrFileVersion);
    const std::string stored = bytes.str();
    metadata.exrAttributes.push_back({name, value.typeName(), std::vector<uint8_t>(stored.begin(), stored.end())});
  }
}

// The attributes kept from a read file, where the header has none of that name.
void addPictureDescription(Imf::Header& header, const PictureMetadata& metadata) {
  for (const ExrAttribute& kept : metadata.exrAttributes) {
    if (header.find(kept.name) != header.end() || !Imf::Attribute::knownType(kept.type.c_str())) continue;
    std::unique_ptr<Imf::Attribute> value(Imf::Attribute::newAttribute(kept.type.c_str()));
    Imf::StdISStream bytes;
    bytes.str(std::string(kept.value.begin(), kept.value.end()));
    value->readValueFrom(bytes, int(kept.value.size()), kExrFileVersion);
    header.insert(kept.name, *value);
  }
}

}  // namespace

std::string readExrFile(const std::string& path, EngineDocument& document, const DocumentLimits& limits,
                        PictureDetails& details) {
  if (std::string problem = exrHeaderProblem(path, limits); !problem.empty()) return problem;
  try {
    useEveryProcessor();
    Imf::MultiPartInputFile file(path.c_str());
    // The first part with colour; else the first with luminance. Deep parts hold a list of
    // samples a pixel, which no document can.
    bool deep = false;
    for (int pass = 0; pass < 2 * file.parts(); ++pass) {
      const int index = pass % file.parts();
      if (file.header(index).hasType() && Imf::isDeepData(file.header(index).type())) {
        deep = true;
        continue;
      }
      ExrChannels found;
      if (!findChannels(file.header(index).channels(), pass < file.parts(), found)) continue;
      if (found.chroma && index == 0) {
        if (std::string problem = readChromaExr(path, found, document, limits); !problem.empty()) return problem;
        const Imath::Box2i window = file.header(index).dataWindow();
        details.originX = window.min.x;
        details.originY = window.min.y;
      } else {
        Imf::InputPart part(file, index);
        if (std::string problem = readExrPart(part, found, document, limits, details); !problem.empty()) return problem;
      }
      unpremultiply(document);
      keepPictureDescription(file.header(index), details.metadata);
      return {};
    }
    if (deep) return "deep OpenEXR images (many samples a pixel) are not supported: flatten it first";
    return "the OpenEXR file has neither R, G and B nor Y channels";
  } catch (const std::exception& failure) {
    return std::string("damaged or unreadable OpenEXR (") + failure.what() + ")";
  }
}

namespace {

constexpr int32_t kConvertedRows = 256;  // rows of integer samples turned into floats at a time

// ZIP is what OpenEXR users expect; "fast" keeps OpenEXR's own level, "small" takes zlib's highest.
void chooseCompression(Imf::Header& header, ImageCompression compression) {
  header.compression() = compression == ImageCompression::none ? Imf::NO_COMPRESSION : Imf::ZIP_COMPRESSION;
  if (compression == ImageCompression::small) header.zipCompressionLevel() = 9;
}

// Slices of rows of floats, interleaved as the document's planes are, whose first pixel is the
// data window's (left, top).
Imf::FrameBuffer frameOf(const std::vector<const char*>& names, const float* rows, int32_t left, int32_t top,
                         int32_t width) {
  const size_t planes = names.size(), pixelBytes = planes * sizeof(float), rowBytes = size_t(width) * pixelBytes;
  Imf::FrameBuffer frame;
  for (size_t plane = 0; plane < planes; ++plane) {
    char* first = reinterpret_cast<char*>(const_cast<float*>(rows + plane));
    frame.insert(
        names[plane],
        Imf::Slice(Imf::FLOAT, first - ptrdiff_t(left) * ptrdiff_t(pixelBytes) - ptrdiff_t(top) * ptrdiff_t(rowBytes),
                   pixelBytes, rowBytes));
  }
  return frame;
}

// Row y as the file holds it: integer samples on the scale where full is 1, which keeps every
// value, and colour premultiplied by alpha.
void exrRow(const EngineDocument& document, int32_t y, float* to) {
  const int planes = documentPlanes(document);
  const size_t samples = size_t(document.width) * size_t(planes);
  const uint8_t* row = document.pixels.data() + size_t(y) * size_t(documentRowBytes(document));
  if (document.depth == 32) {
    std::memcpy(to, row, samples * sizeof(float));
  } else if (document.depth == 16) {
    for (size_t i = 0; i < samples; ++i) {
      uint16_t value;
      std::memcpy(&value, row + 2 * i, sizeof value);
      to[i] = float(value / 32768.0);
    }
  } else {
    for (size_t i = 0; i < samples; ++i) to[i] = float(row[i] / 255.0);
  }
  if (document.transparency)
    for (size_t pixel = 0; pixel < samples; pixel += size_t(planes))
      for (int plane = 0; plane + 1 < planes; ++plane) to[pixel + size_t(plane)] *= to[pixel + size_t(planes) - 1];
}

}  // namespace

// Float documents go out as they are, integer ones on the scale where full is 1, which keeps
// every value, and colour with alpha premultiplied; OpenEXR's threads compress the blocks. The
// data window starts at the origin.
std::string writeExrFile(const std::string& path, const EngineDocument& document, const WriteOptions& options) {
  const int planes = documentPlanes(document);
  try {
    useEveryProcessor();
    const Imath::V2i origin(options.originX, options.originY);
    const Imath::Box2i window(origin, origin + Imath::V2i(document.width - 1, document.height - 1));
    Imath::Box2i display(Imath::V2i(0, 0), Imath::V2i(document.width - 1, document.height - 1));
    const PictureMetadata* metadata = options.metadata;
    if (metadata && metadata->hasDisplayWindow)
      display = Imath::Box2i(Imath::V2i(metadata->displayWindow[0], metadata->displayWindow[1]),
                             Imath::V2i(metadata->displayWindow[2], metadata->displayWindow[3]));
    Imf::Header header(display, window);
    chooseCompression(header, options.compression);
    if (metadata) addPictureDescription(header, *metadata);
    const std::vector<const char*> names = channelNames(document.colourPlanes == 3, document.transparency);
    for (const char* name : names) header.channels().insert(name, Imf::Channel(Imf::FLOAT));
    Imf::OutputFile file(path.c_str(), header);
    const bool converted = document.depth != 32 || document.transparency;
    std::vector<float> rows(converted ? size_t(kConvertedRows) * size_t(document.width) * size_t(planes) : 0);
    for (int32_t top = 0; top < document.height; top += kConvertedRows) {
      if (writeCancelled(options)) return kWriteCancelled;
      const int32_t count = std::min(kConvertedRows, document.height - top);
      const float* block = reinterpret_cast<const float*>(document.pixels.data()) +
                           size_t(top) * size_t(document.width) * size_t(planes);
      if (converted) {
        const size_t rowFloats = size_t(document.width) * size_t(planes);
        float* to = rows.data();
        runInParallel(size_t(count), [&](size_t row) { exrRow(document, top + int32_t(row), to + row * rowFloats); });
        block = rows.data();
      }
      file.setFrameBuffer(frameOf(names, block, origin.x, origin.y + top, document.width));
      file.writePixels(count);
    }
  } catch (const std::exception& failure) {
    return std::string("cannot write the OpenEXR file (") + failure.what() + ")";
  }
  return {};
}

}  // namespace corvantix::hosts
