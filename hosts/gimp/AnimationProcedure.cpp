/*
 * Renders a run of frames from one layer and stacks them above it as new layers.
 * runAnimationProcedure settles the settings by run mode (a script's arguments, two dialogs, or
 * the values kept from the last animation) and hands them to addFrames, which reads the layer
 * once, runs the filter on a fresh copy of it for each frame and places the result through
 * addFrame. The engine has to be open and its defaults recorded before settings can be read, since
 * the parameter catalog is built from both. Settings are kept for the next time only once all
 * frames are in place.
 */
#include "hosts/gimp/AnimationProcedure.h"

#include "hosts/engine/LightOverPicture.h"
#include "hosts/gimp/AnimationFrames.h"
#include "hosts/gimp/BridgeNames.h"
#include "hosts/gimp/DrawablePixels.h"
#include "hosts/gimp/FramesDialog.h"
#include "hosts/gimp/GimpCallError.h"
#include "hosts/gimp/LastValues.h"
#include "hosts/gimp/SelectionMask.h"
#include "hosts/parameters/DefaultsProbe.h"

namespace corvantix::hosts {

namespace {

constexpr int kAnimationArguments = kLeadingArguments + 4;
// The keyframes of the last animation are kept apart from the filter's last values, whose
// values are the start of the next animation made from the menu.
constexpr char kKeptStart[] = "plug-in-corvantix-animation-start";
constexpr char kKeptEnd[] = "plug-in-corvantix-animation-end";

// Goes into GIMP's data store as raw bytes under the procedure's name.
struct KeptTiming {
  int32_t frames;
  double framesPerSecond;
};

BridgeOutcome failure(const std::string& message) { return {GIMP_PDB_EXECUTION_ERROR, message}; }

AnimationSettings keptSettings(const ParameterCatalog& catalog) {
  AnimationSettings settings;
  settings.start = lastValues(catalog, kKeptStart);
  settings.end = lastValues(catalog, kKeptEnd);
  KeptTiming timing{};
  // Data of another size, or with values out of range, is ignored, which leaves the 12 frames at
  // 12 a second that AnimationSettings starts with.
  if (gimp_get_data_size(kAnimationProcedure) == gint(sizeof timing) && gimp_get_data(kAnimationProcedure, &timing) &&
      animationProblem(timing.frames, timing.framesPerSecond).empty()) {
    settings.frames = timing.frames;
    settings.framesPerSecond = timing.framesPerSecond;
  }
  return settings;
}

void keepSettings(const ParameterCatalog& catalog, const AnimationSettings& settings) {
  keepLastValues(catalog, settings.start, kKeptStart);
  keepLastValues(catalog, settings.end, kKeptEnd);
  const KeptTiming timing{settings.frames, settings.framesPerSecond};
  gimp_set_data(kAnimationProcedure, &timing, sizeof timing);
}

// The given arguments begin after the leading three: start, end, frames, rate. The settings may be
// partly filled when this returns false, so the caller must not use them then.
bool settingsFromArguments(const ParameterCatalog& catalog, const GimpParam* given, AnimationSettings& settings,
                           std::string& error) {
  const auto text = [](const GimpParam& argument) {
    return std::string(argument.data.d_string ? argument.data.d_string : "");
  };
  if (!descriptorFromAssignments(catalog, text(given[0]), settings.start, error)) {
    error.insert(0, "start: ");
    return false;
  }
  // Over the start, as `corvantix animate` takes each keyframe over the one before.
  ParameterCatalog fromStart = catalog;
  // The start becomes the defaults of a copied catalog, so a value the end does not name stays as
  // in the start: with "sun radius=20" in the start and only "X center=0.8" in the end, the radius
  // is 20 in both keyframes.
  fromStart.defaults = settings.start;
  if (!descriptorFromAssignments(fromStart, text(given[1]), settings.end, error)) {
    error.insert(0, "end: ");
    return false;
  }
  settings.frames = given[2].data.d_int32;
  settings.framesPerSecond = given[3].data.d_float;
  error = animationProblem(settings.frames, settings.framesPerSecond);
  return error.empty();
}

// A frame: a copy of the layer (its pixels, offsets, mode and mask as they are) above `above`,
// whose pixels become the filter's result, as the in-place filter writes them.
bool addFrame(gint32 image, gint32 layer, gint32 above, const std::string& name, const EngineDocument& document,
              const std::vector<uint16_t>& original, gint32& frame, std::string& error) {
  frame = gimp_layer_copy(layer);
  if (frame == -1) {
    error = gimpCallError("copy the layer for a frame");
    return false;
  }
  // GIMP gives -1 as the parent of a layer outside any group, while inserting takes 0 for that.
  const gint32 parent = gimp_item_get_parent(above);
  // Taking the position of the layer below pushes that layer one down: if it was at position 2,
  // the frame gets 2 and it moves to 3.
  if (!gimp_image_insert_layer(image, frame, parent > 0 ? parent : 0, gimp_image_get_item_position(image, above))) {
    error = gimpCallError("add a frame to the image");
    // The copy is not part of the image yet, so it is deleted here; the -1 tells addFrames that
    // there is no layer to remove.
    gimp_item_delete(frame);
    frame = -1;
    return false;
  }
  // From here on the frame's id stays set even on failure, so that addFrames removes the layer.
  // The content lock is taken off before the pixels are written, in case the copy carries the
  // layer's.
  if (!gimp_item_set_name(frame, name.c_str()) || !gimp_item_set_lock_content(frame, FALSE)) {
    error = gimpCallError("name the frame");
    return false;
  }
  return writeShadow(image, frame, document, original, error) && mergeShadowUnmasked(image, frame, error);
}

void showFrames(int32_t done, int32_t total) { gimp_progress_update(double(done) / double(total)); }

// Every frame over the layer as it is now, one undo step; on a failure the frames made are
// taken away again.
BridgeOutcome addFrames(Engine& engine, const ParameterCatalog& catalog, const AnimationSettings& settings,
                        gint32 image, gint32 layer) {
  EngineDocument picture;
  std::vector<uint16_t> original;
  std::string error;
  if (!readDocument(image, layer, picture, original, error)) return failure(error);
  if (!gimp_image_undo_group_start(image)) return failure(gimpCallError("start its undo step"));
  std::vector<gint32> frames;
  BridgeOutcome outcome;
  gimp_progress_init("Corvantix Animation");
  for (int32_t index = 0; index < settings.frames; ++index) {
    // The run leaves its result in engine.document, so each frame starts again from the untouched
    // picture instead of from the frame before.
    engine.document = picture;
    setEngineDescriptor(engine, frameValues(catalog, settings, index));
    engine.controls.playInfo = kPiPlayDontDisplay;
    // The dialog's run sets an observer that moves the progress bar; with it cleared, the bar
    // moves once per finished frame through showFrames.
    engine.controls.progressObserver = nullptr;
    outcome = judgeRun(engine, engineRun(engine, false));
    if (outcome.status != GIMP_PDB_SUCCESS) break;
    // A float picture gets the light alone; a frame is the picture with the light added, as
    // `corvantix animate` makes it.
    if (lightReplacesPicture(picture)) addPictureUnderLight(engine.document, picture.pixels);
    const std::string name = frameLayerName(index + 1, settings.framesPerSecond, bool(gimp_drawable_has_alpha(layer)));
    gint32 frame = -1;
    const bool added =
        addFrame(image, layer, frames.empty() ? layer : frames.back(), name, engine.document, original, frame, error);
    // Noted before the result is judged: a frame that was inserted but failed later must be among
    // those removed.
    if (frame != -1) frames.push_back(frame);
    if (!added) {
      outcome = failure(error);
      break;
    }
    showFrames(index + 1, settings.frames);
  }
  // The frames are removed while the undo group is still open; the group is then ended on success
  // and failure alike.
  if (outcome.status != GIMP_PDB_SUCCESS)
    for (const gint32 frame : frames) gimp_image_remove_layer(image, frame);
  gimp_image_undo_group_end(image);
  return outcome;
}

}  // namespace

std::vector<ProcedureArgument> animationArguments() {
  std::vector<ProcedureArgument> arguments = filterArguments(ParameterCatalog{});
  arguments.push_back({GIMP_PDB_STRING, "start",
                       "the first frame's NAME=VALUE assignments separated by \";\" or line breaks, over the "
                       "defaults, such as \"X center=0.2;sun radius=20\""});
  arguments.push_back({GIMP_PDB_STRING, "end", "the last frame's assignments, over the start's"});
  arguments.push_back({GIMP_PDB_INT32, "frames",
                       "how many frames, 2 <= frames <= " + std::to_string(kMostFrames) +
                           "; the layer's name "
                           "gives each its delay"});
  arguments.push_back({GIMP_PDB_FLOAT, "frames-per-second",
                       "the playback's rate, 0 < frames-per-second <= " + std::to_string(int(kFastestRate))});
  return arguments;
}

BridgeOutcome runAnimationProcedure(const GimpParam* arguments, int count) {
  // The first three arguments are read next, so the count is checked before them.
  if (count < kLeadingArguments)
    return failure(std::string(kAnimationProcedure) + " takes a run mode, an image and a drawable");
  const auto mode = GimpRunMode(arguments[0].data.d_int32);
  const gint32 image = arguments[1].data.d_image, layer = arguments[2].data.d_drawable;
  const bool interactive = mode == GIMP_RUN_INTERACTIVE;
  std::string error;
  if (!gimp_item_is_layer(layer) || gimp_item_is_group(layer))
    return failure("Corvantix Animation makes its frames of a layer; pick a layer that is not a group");
  if (!filterTakes(layer, error)) return failure(error);
  if (interactive && !displayAvailable())
    return failure("Corvantix cannot open its dialog: there is no display; call it with RUN-NONINTERACTIVE");

  startPixelAccess();
  Engine* engine = openSessionEngine(error);
  if (!engine) return failure("Corvantix cannot be loaded: " + error);
  Descriptor defaults;
  if (!recordDefaults(*engine, defaults, error)) return failure(error);
  const ParameterCatalog catalog = buildCatalog(engine->plugin, defaults);

  // Used as it is for a run with the last values; a script's arguments replace all four settings,
  // and the interactive path replaces the start and the end.
  AnimationSettings settings = keptSettings(catalog);
  if (mode == GIMP_RUN_NONINTERACTIVE) {
    if (count != kAnimationArguments)
      return failure(std::string(kAnimationProcedure) + " takes " + std::to_string(kAnimationArguments) +
                     " arguments, not " + std::to_string(count));
    if (!settingsFromArguments(catalog, arguments + kLeadingArguments, settings, error)) return failure(error);
  } else if (interactive) {
    if (!askFramesAndRate(settings)) return {GIMP_PDB_CANCEL, "Corvantix Animation was cancelled"};
    // The last values are the start; what the dialog's OK accepts is the end.
    settings.start = lastValues(catalog, kFilterProcedure);
    EngineDocument document;
    std::vector<uint16_t> original;
    if (!readDocument(image, layer, document, original, error)) return failure(error);
    engine->controls.parentWindow = reinterpret_cast<void*>(uintptr_t(gimpWindow()));
    if (BridgeOutcome outcome = filterOnce(*engine, std::move(document), settings.start, true);
        outcome.status != GIMP_PDB_SUCCESS)
      return outcome;
    // Only the values are taken from the dialog's run, or the start's if the engine gives none.
    // Its document is replaced in addFrames, which reads the layer again.
    settings.end = engineDescriptor(*engine).value_or(settings.start);
  }
  if (BridgeOutcome outcome = addFrames(*engine, catalog, settings, image, layer); outcome.status != GIMP_PDB_SUCCESS)
    return outcome;
  keepSettings(catalog, settings);
  if (mode != GIMP_RUN_NONINTERACTIVE) gimp_displays_flush();
  return {};
}

}  // namespace corvantix::hosts
