#include "hosts/gimp/SelectionMask.h"

#include <gegl.h>

#include <cstring>

#include "hosts/gimp/GimpCallError.h"

namespace corvantix::hosts {

namespace {

// Bytes of the selection channel's own tone curve, so they are the values GIMP shows and
// exports for it ("Y' u8" in 8-bit non-linear images, "Y u8" otherwise).
const Babl* maskFormat(gint32 selection) {
  const Babl* stored = gimp_drawable_get_format(selection);
  const bool linear = std::strncmp(babl_get_name(stored), "Y ", 2) == 0;
  return babl_format_with_space(linear ? "Y u8" : "Y' u8", stored);
}

}  // namespace

bool selectionUnderDrawable(gint32 image, gint32 drawable, std::vector<uint8_t>& mask, std::string& error) {
  gint x = 0, y = 0;
  gimp_drawable_offsets(drawable, &x, &y);
  return selectionInRectangle(image, {x, y, gimp_drawable_width(drawable), gimp_drawable_height(drawable)}, mask,
                              error);
}

bool selectionInRectangle(gint32 image, const GeglRectangle& area, std::vector<uint8_t>& mask, std::string& error) {
  mask.clear();
  if (gimp_selection_is_empty(image)) return true;
  const gint32 selection = gimp_image_get_selection(image);
  GeglBuffer* buffer = selection == -1 ? nullptr : gimp_drawable_get_buffer(selection);
  if (!buffer) {
    error = gimpCallError("read the selection");
    return false;
  }
  mask.resize(size_t(area.width) * size_t(area.height));
  // Outside the image nothing is selected.
  gegl_buffer_get(buffer, &area, 1.0, maskFormat(selection), mask.data(), GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
  g_object_unref(buffer);
  return true;
}

bool mergeShadowUnmasked(gint32 image, gint32 drawable, std::string& error) {
  if (!gimp_image_undo_group_start(image)) {
    error = gimpCallError("start its undo step");
    return false;
  }
  const bool selected = !gimp_selection_is_empty(image);
  const gint32 active = gimp_image_get_active_drawable(image);
  gint32 kept = -1;
  bool merged = false;
  if (selected) {
    kept = gimp_selection_save(image);
    if (kept == -1 || !gimp_selection_none(image)) error = gimpCallError("lift the selection for the merge");
  }
  if (error.empty()) {
    merged = gimp_drawable_merge_shadow(drawable, TRUE) &&
             gimp_drawable_update(drawable, 0, 0, gimp_drawable_width(drawable), gimp_drawable_height(drawable));
    if (!merged) error = gimpCallError("write the result into the drawable");
  }
  if (kept != -1) {
    // Feathering the copy back would change it.
    gimp_context_push();
    gimp_context_set_feather(FALSE);
    const bool restored = gimp_image_select_item(image, GIMP_CHANNEL_OP_REPLACE, kept);
    gimp_context_pop();
    if (!restored && error.empty()) error = gimpCallError("put the selection back");
    gimp_image_remove_channel(image, kept);
    // The saved copy took the focus in the channels list; the user's drawable gets it back.
    if (gimp_item_is_layer(active))
      gimp_image_set_active_layer(image, active);
    else if (gimp_item_is_channel(active) && !gimp_item_is_layer_mask(active))
      gimp_image_set_active_channel(image, active);
  }
  gimp_image_undo_group_end(image);
  return merged && error.empty();
}

}  // namespace corvantix::hosts
