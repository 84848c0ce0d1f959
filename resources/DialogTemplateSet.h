// The templates findDialogTemplate chooses from, one definition file each.
#pragma once

#include "platform/ui/DialogTemplate.h"

namespace corvantix {

const ui::DialogTemplate& mainDialogTemplate();
const ui::DialogTemplate& aboutBoxTemplate();
const ui::DialogTemplate& infoBoxTemplate();
const ui::DialogTemplate& progressTemplate();
const ui::DialogTemplate& thumbnailOpenTemplate();
const ui::DialogTemplate& refusalTemplate();

}  // namespace corvantix
