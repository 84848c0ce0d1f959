/*
 * Opens what the frames are painted over and hands out one document for each frame index.
 * openSource settles the kind: a size gives a blank canvas, a folder its pictures in name order, a
 * known picture extension a still, and anything else is tried as a video through ffmpeg.
 * readSourceFrame then serves each kind, putting failures in the frame's own error. A video is one
 * forward stream, so frames must be asked for in order, one call at a time. The mask lives in the
 * source and is copied into each good frame.
 */
#include "hosts/cli/AnimateSource.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <new>

namespace corvantix::hosts {

namespace {

namespace fs = std::filesystem;

// "frame-9" before "frame-10": runs of digits compare by their value.
bool beforeByName(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
      size_t endA = i, endB = j;
      while (endA < a.size() && std::isdigit(static_cast<unsigned char>(a[endA]))) ++endA;
      while (endB < b.size() && std::isdigit(static_cast<unsigned char>(b[endB]))) ++endB;
      std::string digitsA = a.substr(i, endA - i), digitsB = b.substr(j, endB - j);
      // Drops leading zeros but keeps one digit, so "007" becomes "7" and "000" becomes "0".
      digitsA.erase(0, std::min(digitsA.find_first_not_of('0'), digitsA.size() - 1));
      digitsB.erase(0, std::min(digitsB.find_first_not_of('0'), digitsB.size() - 1));
      // Without leading zeros the longer number is the larger, so "9" comes before "10". Nothing
      // is converted to an integer, so long runs of digits cannot overflow.
      if (digitsA.size() != digitsB.size()) return digitsA.size() < digitsB.size();
      if (digitsA != digitsB) return digitsA < digitsB;
      i = endA, j = endB;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j];
    ++i, ++j;
  }
  // At least one name is used up here, and the one with less left comes first. Names equal but for
  // their zeros, such as "a01" and "a1", are settled by plain comparison, so two different names
  // never tie.
  return a.size() - i < b.size() - j || (a.size() - i == b.size() - j && a < b);
}

bool openFolder(AnimateSource& source, std::string& error) {
  std::error_code failure;
  for (const fs::directory_entry& entry : fs::directory_iterator(source.path, failure))
    if (entry.is_regular_file(failure) && imageFileFormatFor(entry.path().string()) != ImageFileFormat::unknown)
      source.pictures.push_back(entry.path().string());
  if (failure) {
    error = source.path + ": cannot read the folder (" + failure.message() + ")";
    return false;
  }
  if (source.pictures.empty()) {
    error = source.path + ": the folder holds no pictures (.png .tif .tiff .exr .jpg .jpeg)";
    return false;
  }
  // Directory order is unspecified, and a frame's index is its place in this list, not the number
  // in its name: "f-3.png" and "f-7.png" are frames 0 and 1.
  std::sort(source.pictures.begin(), source.pictures.end(), beforeByName);
  return true;
}

bool openVideo(AnimateSource& source, std::string& error) {
  // The probe comes first because the decoder's pixel format depends on whether the stream has
  // alpha, and raw frames can be cut only by a known size.
  if (!probeVideo(source.path, source.stream, error)) return false;
  source.decoder = std::make_unique<FfmpegProcess>();
  // Takes the first video stream as bare 8-bit pixels. "passthrough" keeps ffmpeg from repeating
  // or dropping frames to hold a steady rate.
  const std::vector<std::string> arguments{"ffmpeg",
                                           "-v",
                                           "error",
                                           "-i",
                                           source.path,
                                           "-map",
                                           "0:v:0",
                                           "-f",
                                           "rawvideo",
                                           "-pix_fmt",
                                           source.stream.alpha ? "rgba" : "rgb24",
                                           "-fps_mode",
                                           "passthrough",
                                           "pipe:1"};
  return startProgram(arguments, PipeDirection::fromProgram, *source.decoder, error);
}

bool readMask(AnimateSource& source, int32_t width, int32_t height, std::string& error) {
  // No mask is not an error; the source's mask stays empty.
  if (source.maskPath.empty()) return true;
  return readMaskFile(source.maskPath, width, height, source.mask, error);
}

SourceFrame videoFrame(AnimateSource& source, int32_t index) {
  SourceFrame frame;
  frame.document = makeDocument(source.stream.width, source.stream.height, kPiModeRgb, source.stream.alpha);
  std::vector<uint8_t>& pixels = frame.document.pixels;
  // The stream has no marks between frames, so exactly one frame's bytes are read: 640x480 without
  // alpha is 921600. The index serves only the message; what comes is the next frame in the pipe.
  if (std::fread(pixels.data(), 1, pixels.size(), source.decoder->pipe) != pixels.size())
    frame.error = source.path + ": the video ended at frame " + std::to_string(index) + ", before the " +
                  std::to_string(source.stream.frames) + " ffprobe counted";
  return frame;
}

}  // namespace

bool parsePictureSize(const std::string& text, int32_t& width, int32_t& height) {
  const size_t cross = text.find('x');
  if (cross == std::string::npos) return false;
  const char *start = text.data(), *end = start + text.size();
  // from_chars takes no leading spaces or plus sign and reports overflow. Each number must also
  // end where its part ends, so "640x480px" and "640x" are refused. Width and height may have been
  // changed even when the result is false.
  const auto across = std::from_chars(start, start + cross, width);
  const auto down = std::from_chars(start + cross + 1, end, height);
  const int32_t largest = int32_t(DocumentLimits{}.largestSide);
  return across.ec == std::errc() && across.ptr == start + cross && down.ec == std::errc() && down.ptr == end &&
         width > 0 && height > 0 && width <= largest && height <= largest;
}

int32_t clipFrames(const AnimateSource& source) {
  // Zero means the source has no length of its own, as with a still picture or a canvas.
  if (source.kind == SourceKind::folder) return int32_t(source.pictures.size());
  if (source.kind == SourceKind::video) return source.stream.frames;
  return 0;
}

bool openSource(const std::string& over, const std::string& size, int16_t depth, const std::string& maskPath,
                AnimateSource& source, std::string& error) {
  source.maskPath = maskPath;
  // A size is looked at first, and the source's path then stays empty.
  if (!size.empty()) {
    int32_t width = 0, height = 0;
    if (!parsePictureSize(size, width, height)) {
      error = "--size " + size + ": not a size such as 640x480, each side from 1 to " +
              std::to_string(DocumentLimits{}.largestSide);
      return false;
    }
    source.kind = SourceKind::canvas;
    const int16_t mode = depth == 32 ? kPiModeRgb96 : depth == 16 ? kPiModeRgb48 : kPiModeRgb;
    source.still = makeDocument(width, height, mode, true);
    return readMask(source, width, height, error);
  }
  source.path = over;
  std::error_code failure;
  if (fs::is_directory(over, failure)) {
    source.kind = SourceKind::folder;
    return openFolder(source, error);  // the mask is read with the first picture, whose size it takes
  }
  if (!fs::exists(over, failure)) {
    error = over + ": no such file or folder";
    return false;
  }
  // The extension alone tells a picture from a video; the content is not looked at here.
  if (imageFileFormatFor(over) != ImageFileFormat::unknown) {
    source.kind = SourceKind::still;
    // The picture is read before the mask, which needs its width and height.
    return readImageFile(over, source.still, error, {}, &source.details) &&
           readMask(source, source.still.width, source.still.height, error);
  }
  source.kind = SourceKind::video;
  return openVideo(source, error) && readMask(source, source.stream.width, source.stream.height, error);
}

SourceFrame readSourceFrame(AnimateSource& source, int32_t index) {
  SourceFrame frame;
  try {
    switch (source.kind) {
      case SourceKind::still:
      case SourceKind::canvas:
        // A copy, because the filter changes the document it is given and the next frame needs the
        // still as it was.
        frame.document = source.still;
        frame.details = source.details;
        break;
      case SourceKind::folder: {
        // The index must be below the number of pictures; planAnimation sees to this by refusing
        // more frames than the clip has.
        const std::string& picture = source.pictures[size_t(index)];
        if (!readImageFile(picture, frame.document, frame.error, {}, &frame.details)) break;
        const EngineDocument& read = frame.document;
        // The first picture loads the mask at its own size, and later ones are compared with it by
        // number of samples: a 640x480 picture needs 307200.
        if (!source.maskPath.empty() && source.mask.empty())
          readMask(source, read.width, read.height, frame.error);
        else if (!source.mask.empty() && source.mask.size() != size_t(read.width) * size_t(read.height))
          frame.error = picture + ": not the size of the mask " + source.maskPath;
        break;
      }
      case SourceKind::video: frame = videoFrame(source, index); break;
    }
  } catch (const std::bad_alloc&) {
    // This runs on a thread of its own, so running out of memory is handed back in the frame. A
    // canvas has no path to name.
    frame.error = (source.path.empty() ? std::string("the canvas") : source.path) + ": out of memory";
  }
  if (frame.error.empty()) frame.document.mask = source.mask;
  return frame;
}

}  // namespace corvantix::hosts
