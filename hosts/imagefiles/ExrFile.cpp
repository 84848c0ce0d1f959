// OpenEXR through its C++ library: R, G, B (or Y) and an optional A channel, half or float,
// read as 32-bit float. EXR keeps no colour profile; a written file drops it.
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <ImfOutputFile.h>
#include <ImfThreading.h>
#include <sched.h>

#include <algorithm>
#include <exception>
#include <fstream>

#include "hosts/engine/QuotedExcerpt.h"
#include "hosts/imagefiles/ImageCodecs.h"

namespace corvantix::hosts {

namespace {

// The channel names of each document plane, by colour planes and transparency.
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

std::string readExrFile(const std::string& path, EngineDocument& document, const DocumentLimits& limits) {
  if (std::string problem = exrHeaderProblem(path, limits); !problem.empty()) return problem;
  try {
    Imf::InputFile file(path.c_str());
    const Imf::ChannelList& channels = file.header().channels();
    const bool colour = channels.findChannel("R") && channels.findChannel("G") && channels.findChannel("B");
    const bool alpha = channels.findChannel("A") != nullptr;
    if (!colour && !channels.findChannel("Y")) return "the OpenEXR file has neither R, G and B nor Y channels";
    const Imath::Box2i window = file.header().dataWindow();
    const int64_t width = int64_t(window.max.x) - window.min.x + 1;
    const int64_t height = int64_t(window.max.y) - window.min.y + 1;
    if (std::string problem = allocateDocument(document, width, height, colour, 32, alpha, limits); !problem.empty())
      return problem;
    Imf::FrameBuffer frame;
    const std::vector<const char*> names = channelNames(colour, alpha);
    for (size_t plane = 0; plane < names.size(); ++plane)
      frame.insert(names[plane], planeSlice(document, int(plane), window));
    file.setFrameBuffer(frame);
    file.readPixels(window.min.y, window.max.y);
  } catch (const std::exception& failure) {
    return std::string("damaged or unreadable OpenEXR (") + failure.what() + ")";
  }
  return {};
}

namespace {

constexpr int32_t kConvertedRows = 256;  // rows of integer samples turned into floats at a time

// OpenEXR compresses blocks of lines on a thread pool of its own; it starts with none.
void useEveryProcessor() {
  static const bool started = [] {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    Imf::setGlobalThreadCount(sched_getaffinity(0, sizeof mask, &mask) == 0 ? CPU_COUNT(&mask) : 1);
    return true;
  }();
  (void)started;
}

// ZIP is what OpenEXR users expect; "fast" keeps OpenEXR's own level, "small" takes zlib's highest.
void chooseCompression(Imf::Header& header, ImageCompression compression) {
  header.compression() = compression == ImageCompression::none ? Imf::NO_COMPRESSION : Imf::ZIP_COMPRESSION;
  if (compression == ImageCompression::small) header.zipCompressionLevel() = 9;
}

// Slices of `rows` rows of floats, interleaved as the document's planes are, whose first row is
// the image's row `top`.
Imf::FrameBuffer frameOf(const std::vector<const char*>& names, const float* rows, int32_t top, int32_t width) {
  const size_t planes = names.size(), pixelBytes = planes * sizeof(float), rowBytes = size_t(width) * pixelBytes;
  Imf::FrameBuffer frame;
  for (size_t plane = 0; plane < planes; ++plane) {
    char* first = reinterpret_cast<char*>(const_cast<float*>(rows + plane));
    frame.insert(names[plane],
                 Imf::Slice(Imf::FLOAT, first - ptrdiff_t(top) * ptrdiff_t(rowBytes), pixelBytes, rowBytes));
  }
  return frame;
}

}  // namespace

// Float documents go out as they are, integer ones on the scale where full is 1, which keeps
// every value; OpenEXR's threads compress the blocks.
std::string writeExrFile(const std::string& path, const EngineDocument& document, ImageCompression compression) {
  const double full = document.depth == 16 ? 32768 : 255;
  const int planes = documentPlanes(document);
  try {
    useEveryProcessor();
    Imf::Header header(document.width, document.height);
    chooseCompression(header, compression);
    const std::vector<const char*> names = channelNames(document.colourPlanes == 3, document.transparency);
    for (const char* name : names) header.channels().insert(name, Imf::Channel(Imf::FLOAT));
    Imf::OutputFile file(path.c_str(), header);
    if (document.depth == 32) {
      file.setFrameBuffer(frameOf(names, reinterpret_cast<const float*>(document.pixels.data()), 0, document.width));
      file.writePixels(document.height);
      return {};
    }
    std::vector<float> rows(size_t(kConvertedRows) * size_t(document.width) * size_t(planes));
    for (int32_t top = 0; top < document.height; top += kConvertedRows) {
      const int32_t count = std::min(kConvertedRows, document.height - top);
      float* to = rows.data();
      for (int32_t y = top; y < top + count; ++y)
        for (int32_t x = 0; x < document.width; ++x)
          for (int plane = 0; plane < planes; ++plane) *to++ = float(readDocumentSample(document, x, y, plane) / full);
      file.setFrameBuffer(frameOf(names, rows.data(), top, document.width));
      file.writePixels(count);
    }
  } catch (const std::exception& failure) {
    return std::string("cannot write the OpenEXR file (") + failure.what() + ")";
  }
  return {};
}

}  // namespace corvantix::hosts
