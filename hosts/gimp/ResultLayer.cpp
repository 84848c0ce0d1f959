/*
 * Makes a layer for the processed document, inserts it, places it and fills it, all inside one
 * undo group. Each step runs only when the one before it worked. A message in `error` decides both
 * whether the layer is taken out again and what is returned, so `error` must be empty on entry.
 */
#include "hosts/gimp/ResultLayer.h"

#include "hosts/gimp/DrawablePixels.h"
#include "hosts/gimp/GimpCallError.h"

namespace corvantix::hosts {

namespace {

GimpImageType layerType(const EngineDocument& document) {
  const bool colour = document.colourPlanes > 1;
  if (document.transparency) return colour ? GIMP_RGBA_IMAGE : GIMP_GRAYA_IMAGE;
  return colour ? GIMP_RGB_IMAGE : GIMP_GRAY_IMAGE;
}

// Where in the layers list the new layer goes: the group and place of the layer it goes above.
bool insertAbove(gint32 image, gint32 layer, gint32 above) {
  if (gimp_item_is_layer_mask(above)) above = gimp_layer_from_mask(above);
  if (!gimp_item_is_layer(above)) return gimp_image_insert_layer(image, layer, 0, 0);
  const gint32 parent = gimp_item_get_parent(above);
  // Positions count from the top of the group, so taking the place of `above` pushes it down: with
  // `above` at 2, the new layer gets 2 and `above` becomes 3.
  return gimp_image_insert_layer(image, layer, parent > 0 ? parent : 0, gimp_image_get_item_position(image, above));
}

}  // namespace

bool addResultLayer(gint32 image, gint32 above, const GeglRectangle& area, GimpLayerMode mode,
                    const EngineDocument& document, std::string& error) {
  if (!gimp_image_undo_group_start(image)) {
    error = gimpCallError("start its undo step");
    return false;
  }
  const gint32 layer =
      gimp_layer_new(image, kResultLayerName, area.width, area.height, layerType(document), 100.0, mode);
  bool inserted = false;
  if (layer == -1)
    error = gimpCallError("make a new layer");
  else if (!(inserted = insertAbove(image, layer, above)) || !gimp_layer_set_offsets(layer, area.x, area.y))
    error = gimpCallError("add the new layer to the image");
  else if (writeLayer(image, layer, document, error) && !gimp_drawable_update(layer, 0, 0, area.width, area.height))
    error = gimpCallError("show the new layer");
  if (!error.empty() && layer != -1) {
    // The image owns the layer only once it is inserted; before that it is a loose item to delete.
    if (inserted)
      gimp_image_remove_layer(image, layer);
    else
      gimp_item_delete(layer);
  }
  // Reached after a failure too, so the group is never left open.
  gimp_image_undo_group_end(image);
  return error.empty();
}

}  // namespace corvantix::hosts
