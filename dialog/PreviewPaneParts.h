// What the preview pane's files share.
#pragma once

#include <cstdint>

#include "image/Rect.h"
#include "platform/ui/Geometry.h"

namespace corvantix::dialog {

struct DialogSession;

// The pane's drawing rectangle and the box inside it that the image may occupy.
constexpr ui::Rect kPreviewArea{419, -2, 943, 377};
constexpr ui::Rect kPreviewBox{421, 0, 941, 375};

// The advance-state and display callbacks and reduced input: without all three, 100 % only.
bool hasPreviewServices(DialogSession& session);
Rect filterArea(DialogSession& session);

}  // namespace corvantix::dialog
