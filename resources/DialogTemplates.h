// The plug-in's dialog templates, found by resource name.
#pragma once

#include <string_view>

#include "platform/ui/DialogTemplate.h"

namespace corvantix {

// "DISSOLVESANSPARAM", "ABOUTBOX", "RAZEV_INFO_BOX", "MONDO_PROGRESS", "FANCY_OPEN4" or
// "REFUSAL2"; null for any other name. The main dialog's controls carry no rectangles: the
// dialog places every one from its control table when it starts.
const ui::DialogTemplate* findDialogTemplate(std::string_view name);

}  // namespace corvantix
