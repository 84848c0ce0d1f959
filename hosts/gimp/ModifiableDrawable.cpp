/*
 * Asks GIMP about an item's validity, kind and locks, and turns the first obstacle found into
 * text.
 */
#include "hosts/gimp/ModifiableDrawable.h"

namespace corvantix::hosts {

namespace {

std::string itemName(gint32 item) {
  gchar* name = gimp_item_get_name(item);
  std::string text = name ? name : "";
  g_free(name);
  return text;
}

std::string refusal(gint32 item, const char* because) {
  return "Item '" + itemName(item) + "' (" + std::to_string(item) + ") cannot be modified because " + because;
}

}  // namespace

// Validity comes first, as the later questions need an existing item. The walk up ends when a
// top-level item has no parent (-1), and the message names the drawable even if an enclosing group
// holds the lock.
std::string whyNotModifiable(gint32 drawable) {
  if (!gimp_item_is_valid(drawable)) return "Corvantix was given no valid drawable";
  if (gimp_item_is_group(drawable)) return refusal(drawable, "it is a group item");
  // A group's lock covers everything inside it.
  for (gint32 item = drawable; item > 0; item = gimp_item_get_parent(item))
    if (gimp_item_get_lock_content(item)) return refusal(drawable, "its contents are locked");
  return {};
}

}  // namespace corvantix::hosts
