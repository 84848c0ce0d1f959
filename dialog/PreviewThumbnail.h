// The Thumbnail buffer made from what the preview shows, for memory dots and saved settings.
#pragma once

namespace corvantix::dialog {

struct DialogSession;

// The largest centred square of the rendered preview, resampled to 128 x 128 over the grey
// ramp; the ramp alone when there is no preview. Needs a running main dialog.
void MakePreviewThumbnail(DialogSession& session);

}  // namespace corvantix::dialog
