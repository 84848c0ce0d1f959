/*
 * Compares the name exactly, case included, with that of each template in turn; the pointer
 * returned refers to the template itself, not a copy.
 */
#include "resources/DialogTemplates.h"

#include "resources/DialogTemplateSet.h"

namespace corvantix {

const ui::DialogTemplate* findDialogTemplate(std::string_view name) {
  for (const ui::DialogTemplate* dialog : {&mainDialogTemplate(), &aboutBoxTemplate(), &infoBoxTemplate(),
                                           &progressTemplate(), &thumbnailOpenTemplate(), &refusalTemplate()})
    if (name == dialog->name) return dialog;
  return nullptr;
}

}  // namespace corvantix
