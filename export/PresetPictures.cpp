#include "export/PresetPictures.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include "export/CatalogJpeg.h"
#include "image/Dispatcher.h"
#include "image/ImageBuffer.h"
#include "image/PixelAccess.h"
#include "image/Thumbnail.h"
#include "image/WorkerPool.h"
#include "platform/ProcessorCount.h"
#include "settings/SettingsFile.h"

namespace corvantix {

namespace {

// A worker's own pair of buffers: the decoded picture and the Thumbnail buffer's copy of it.
struct PictureBuffers {
  ImageBuffer* decoded = nullptr;
  ImageBuffer* thumbnail = nullptr;
};

struct PictureRun {
  std::vector<PresetPicture>* pictures;
  std::vector<char>* leftToCaller;  // thumbnails of another size, resampled on the calling thread
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  PictureBuffers buffers[kMaxPoolWorkers];
  // What ended a worker (memory running out): raised again on the calling thread, as there.
  std::exception_ptr thrown[kMaxPoolWorkers];
};

// Set by the calling thread while its workers run.
PictureRun* running = nullptr;

// As storeThumbnail puts a 128 × 128 picture into the Thumbnail buffer, without the pyramid,
// which only the calling thread may build and the encoder does not read.
void copyIntoThumbnail(const ThumbnailPixels& pixels, const PictureBuffers& buffers) {
  const uint8_t* p = pixels.rgba.data();
  for (int32_t y = 0; y < kThumbnailSize; ++y)
    for (int32_t x = 0; x < kThumbnailSize; ++x, p += 4)
      writeRaw8Unchecked(*buffers.decoded, 0, x, y, p[0], p[1], p[2], p[3]);
  for (int32_t y = 0; y < kThumbnailSize; ++y)
    for (int32_t x = 0; x < kThumbnailSize; ++x)
      writeNormalized(*buffers.thumbnail, 0, x, y, readNormalized(*buffers.decoded, 0, x, y));
}

// False when the thumbnail is of another size and must be resampled by the calling thread.
bool writeOnWorker(PresetPicture& picture, const PictureBuffers& buffers) {
  const ThumbnailSection section = readStoredThumbnail(picture.settingsFile.c_str(), LinkPolicy::follow);
  if (section.loaded && (section.pixels.width != kThumbnailSize || section.pixels.height != kThumbnailSize))
    return false;
  if (section.loaded)
    copyIntoThumbnail(section.pixels, buffers);
  else
    fillThumbnailPlaceholder(*buffers.thumbnail);
  picture.failure = writeCatalogJpegFile(picture.pictureFile, buffers.thumbnail);
  return true;
}

void writeOnCaller(PresetPicture& picture, ImageBuffer& thumbnail) {
  fillThumbnailPlaceholder(thumbnail);
  SettingsRecord unused{};
  int32_t loadedWidth = 0, loadedHeight = 0;
  readSettingsFile(picture.settingsFile.c_str(), LinkPolicy::follow, kReadThumbnailOnly, unused,
                   ThumbnailTarget{&thumbnail, &loadedWidth, &loadedHeight});
  picture.failure = writeCatalogJpegFile(picture.pictureFile, &thumbnail);
}

void pictureWorker(PoolWorker& worker) {
  PictureRun& run = *running;
  const ptrdiff_t slot = &worker - &poolWorker(0);
  const PictureBuffers& buffers = run.buffers[slot];
  std::vector<PresetPicture>& pictures = *run.pictures;
  try {
    for (size_t i; !run.failed.load() && (i = run.next.fetch_add(1)) < pictures.size();) {
      if (!writeOnWorker(pictures[i], buffers)) (*run.leftToCaller)[i] = 1;
      if (!pictures[i].failure.empty()) run.failed.store(true);
    }
  } catch (...) {
    run.thrown[slot] = std::current_exception();
    run.failed.store(true);
  }
  setEvent(worker.done);
}

void releaseBuffers(PictureRun& run, int32_t workers) {
  for (int32_t w = 0; w < workers; ++w) {
    destroyImageBuffer(run.buffers[w].decoded);
    destroyImageBuffer(run.buffers[w].thumbnail);
  }
}

// The workers that have their buffers, at most one per processor and picture.
int32_t prepareWorkers(PictureRun& run, size_t count) {
  const int32_t wanted = int32_t(std::min<size_t>({size_t(std::max(1, processorCount())), count, kMaxPoolWorkers}));
  int32_t workers = 0;
  for (; workers < wanted; ++workers) {
    PictureBuffers& buffers = run.buffers[workers];
    buffers.decoded = newImageBuffer(kThumbnailSize, kThumbnailSize, kPixelRGBA8);
    buffers.thumbnail = newImageBuffer(kThumbnailSize, kThumbnailSize, kPixelRGBA8);
    if (!buffers.decoded || !buffers.thumbnail) break;
  }
  if (workers < wanted) {
    destroyImageBuffer(run.buffers[workers].decoded);
    destroyImageBuffer(run.buffers[workers].thumbnail);
    run.buffers[workers] = {};
  }
  if (workers > 0 && !reservePoolWorkers(workers, kWorkerStackBytes)) {
    releaseBuffers(run, workers);
    return 0;
  }
  return workers;
}

}  // namespace

void writePresetPictures(std::vector<PresetPicture>& pictures, ImageBuffer& thumbnail) {
  std::vector<char> leftToCaller(pictures.size(), 0);
  PictureRun run;
  run.pictures = &pictures;
  run.leftToCaller = &leftToCaller;
  const int32_t workers = prepareWorkers(run, pictures.size());
  if (workers > 0) {
    running = &run;
    for (int32_t w = 0; w < workers; ++w) handOver(poolWorker(w), pictureWorker);
    for (int32_t w = 0; w < workers; ++w) waitForEvent(poolWorker(w).done);
    running = nullptr;
    releaseBuffers(run, workers);
    for (int32_t w = 0; w < workers; ++w)
      if (run.thrown[w]) std::rethrow_exception(run.thrown[w]);
  }
  // Without workers, and for what they left, the calling thread goes on in list order.
  const size_t started = workers > 0 ? std::min(run.next.load(), pictures.size()) : 0;
  for (size_t i = 0; i < pictures.size(); ++i) {
    if (i < started && !leftToCaller[i]) {
      if (!pictures[i].failure.empty()) return;
      continue;
    }
    writeOnCaller(pictures[i], thumbnail);
    if (!pictures[i].failure.empty()) return;
  }
}

}  // namespace corvantix
