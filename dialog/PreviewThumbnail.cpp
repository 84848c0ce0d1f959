/*
 * Builds the thumbnail from the preview buffer when it fits the current geometry, and otherwise
 * hands over an image without pixels. Without a thumbnail buffer or the advance-state service
 * nothing changes.
 */
#include "dialog/PreviewThumbnail.h"

#include "dialog/DialogSession.h"
#include "image/Thumbnail.h"

namespace corvantix::dialog {

void MakePreviewThumbnail(DialogSession& session) {
  ImageBuffer* thumbnail = session.run.thumbnail.buffer;
  if (!thumbnail || !session.host.hasAdvanceState) return;
  const RenderRun& run = *session.run.render;
  // A buffer whose total size no longer matches the geometry counts as not rendered.
  const bool rendered = settings(session).previewEnabled && run.proxyPixels &&
                        run.proxyTotalSize == int32_t(run.proxyPlanes) * run.proxyPlaneSize;
  const PlanarImage8 preview{rendered ? run.proxyPixels : nullptr, run.proxyWidth, run.proxyHeight,
                             int32_t(run.proxyPlanes), run.proxyPlaneSize};
  buildThumbnailFromImage(*thumbnail, preview);
  if (session.run.thumbnail.loadedWidth) *session.run.thumbnail.loadedWidth = kThumbnailSize;
  if (session.run.thumbnail.loadedHeight) *session.run.thumbnail.loadedHeight = kThumbnailSize;
}

}  // namespace corvantix::dialog
