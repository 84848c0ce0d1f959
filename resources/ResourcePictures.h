// The plug-in's bitmaps, icons and cursors, decoded from the PNG files built into the library at
// first use and kept for the life of the process. An unknown id, or a picture that cannot be
// decoded, gives an empty picture.
#pragma once

#include <cstdint>

#include "platform/ui/Picture.h"

namespace corvantix {

ui::Picture resourceBitmap(int32_t id);
ui::Picture resourceIcon(int32_t id);
ui::CursorPicture resourceCursor(int32_t id);

}  // namespace corvantix
