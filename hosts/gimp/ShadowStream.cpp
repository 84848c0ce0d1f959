/*
 * Moves finished tile rows to GIMP from a second thread while the caller goes on reporting
 * rectangles. Reports add to per-row pixel counts and queue a tile row once its counts are high
 * enough; the sending thread takes rows from that queue. The counts, flags, queue and progress are
 * shared under `lock`, which is released around calls to GIMP so that reports need not wait for
 * them. Finishing joins the thread first, then sends the remainder itself.
 */
#include "hosts/gimp/ShadowStream.h"

#include <algorithm>

#include "hosts/gimp/DrawablePixels.h"
#include "hosts/gimp/GimpCallError.h"

namespace corvantix::hosts {

namespace {

// Rounded up, so a short last tile row counts: 130 rows in tiles of 64 make 3, the last holding
// rows 128 and 129.
int32_t tileRows(const ShadowStream& stream) {
  return (stream.document->height + stream.tileHeight - 1) / stream.tileHeight;
}

// The document's rows of one tile row into the shadow, and what went.
void sendTileRow(ShadowStream& stream, int32_t tileRow, std::vector<uint8_t>& bytes) {
  const int32_t top = tileRow * stream.tileHeight;
  const int32_t bottom = std::min(top + stream.tileHeight, stream.document->height);
  drawableRows(*stream.document, *stream.original, top, bottom, bytes);
  const GeglRectangle rows = {0, top, stream.document->width, bottom - top};
  gegl_buffer_set(stream.shadow, &rows, 0, stream.format, bytes.data(), GEGL_AUTO_ROWSTRIDE);
  gegl_buffer_flush(stream.shadow);
}

// Pixels are summed, not tracked by place, so overlapping rectangles can reach the total early.
// That costs only a second sending, since a later report marks the queued row stale. Needs `lock`
// held.
bool allHandedBackTwice(const ShadowStream& stream, int32_t tileRow) {
  const int32_t top = tileRow * stream.tileHeight;
  const int32_t bottom = std::min(top + stream.tileHeight, stream.document->height);
  const int64_t twice = 2 * int64_t(stream.document->width);
  for (int32_t y = top; y < bottom; ++y)
    if (stream.handedBack[size_t(y)] < twice) return false;
  return true;
}

void sendWhileRunning(ShadowStream& stream) {
  std::vector<uint8_t> bytes;
  std::unique_lock<std::mutex> held(stream.lock);
  for (;;) {
    stream.wake.wait(
        held, [&] { return stream.ending || !stream.waiting.empty() || stream.progress != stream.progressShown; });
    if (stream.progress != stream.progressShown) {
      // Marked as shown before unlocking, so a value set during the call to GIMP causes another
      // round.
      const double fraction = stream.progressShown = stream.progress;
      held.unlock();
      gimp_progress_update(fraction);
      held.lock();
      continue;
    }
    // With no progress to show and nothing waiting, only `ending` can have ended the wait, so rows
    // still queued are sent before the thread stops.
    if (stream.waiting.empty()) return;
    const int32_t tileRow = stream.waiting.front();
    stream.waiting.pop_front();
    held.unlock();
    sendTileRow(stream, tileRow, bytes);
    held.lock();
  }
}

}  // namespace

ShadowStream::~ShadowStream() {
  // Destroying a joinable thread would end the program, and the thread must stop before the buffer
  // it writes to is released.
  if (sender.joinable()) finishShadowStream(*this, false);
  if (shadow) g_object_unref(shadow);
}

bool startShadowStream(ShadowStream& stream, gint32 image, gint32 drawable, const EngineDocument& document,
                       const std::vector<uint16_t>& original, std::string& error) {
  stream.shadow = gimp_drawable_get_shadow_buffer(drawable);
  if (!stream.shadow) {
    error = gimpCallError("write the drawable");
    return false;
  }
  stream.format = drawableFormat(image, drawable);
  stream.document = &document;
  stream.original = &original;
  stream.tileHeight = std::max<gint>(gimp_tile_height(), 1);
  stream.handedBack.assign(size_t(document.height), 0);
  stream.queued.assign(size_t(tileRows(stream)), 0);
  stream.stale.assign(size_t(tileRows(stream)), 0);
  // Started last, because the thread reads the fields set above.
  stream.sender = std::thread(sendWhileRunning, std::ref(stream));
  return true;
}

void streamHandedBack(ShadowStream& stream, const PiRect32& written) {
  const int32_t top = std::max(written.top, 0), bottom = std::min(written.bottom, stream.document->height);
  const int64_t width = int64_t(written.right) - written.left;
  if (top >= bottom || width <= 0) return;
  const std::lock_guard<std::mutex> held(stream.lock);
  for (int32_t y = top; y < bottom; ++y) stream.handedBack[size_t(y)] += width;
  bool more = false;
  // `bottom` is exclusive, hence the - 1: rows 60 to 69 in tiles of 64 touch tile rows 0 and 1,
  // rows 0 to 63 only 0.
  for (int32_t tileRow = top / stream.tileHeight; tileRow <= (bottom - 1) / stream.tileHeight; ++tileRow)
    if (stream.queued[size_t(tileRow)]) {
      stream.stale[size_t(tileRow)] = 1;
    } else if (allHandedBackTwice(stream, tileRow)) {
      stream.queued[size_t(tileRow)] = 1;
      stream.waiting.push_back(tileRow);
      more = true;
    }
  if (more) stream.wake.notify_one();
}

void streamProgress(ShadowStream& stream, double fraction) {
  const std::lock_guard<std::mutex> held(stream.lock);
  stream.progress = fraction;
  stream.wake.notify_one();
}

int32_t finishShadowStream(ShadowStream& stream, bool complete) {
  {
    const std::lock_guard<std::mutex> held(stream.lock);
    stream.ending = true;
    if (!complete) stream.waiting.clear();
  }
  stream.wake.notify_one();
  if (stream.sender.joinable()) stream.sender.join();
  if (!complete) return 0;
  std::vector<uint8_t> bytes;
  int32_t sentNow = 0;
  for (int32_t tileRow = 0; tileRow < tileRows(stream); ++tileRow) {
    // The thread has emptied its queue and ended, so a queued row has been sent, and the fields
    // can be read without the lock.
    if (stream.queued[size_t(tileRow)] && !stream.stale[size_t(tileRow)]) continue;
    sendTileRow(stream, tileRow, bytes);
    ++sentNow;
  }
  return sentNow;
}

}  // namespace corvantix::hosts
