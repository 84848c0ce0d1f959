#include "hosts/gimp/FilterBridge.h"

#include <gegl.h>

#include <filesystem>
#include <utility>

#include "hosts/gimp/BridgeNames.h"
#include "hosts/gimp/CallClock.h"
#include "hosts/gimp/DrawablePixels.h"
#include "hosts/gimp/LastValues.h"
#include "hosts/gimp/ModifiableDrawable.h"
#include "hosts/gimp/ProcedureArguments.h"
#include "hosts/gimp/ResultLayer.h"
#include "hosts/gimp/SelectionMask.h"
#include "hosts/gimp/ShadowStream.h"
#include "hosts/parameters/DefaultsProbe.h"

namespace corvantix::hosts {

namespace {

// Never destroyed, so never unloaded: a plug-in that showed its dialog keeps its window
// system's libraries to the end of the process.
Engine* sessionEngine = nullptr;

BridgeOutcome failure(const std::string& message) { return {GIMP_PDB_EXECUTION_ERROR, message}; }

// The final in-place run's stream while the filter runs: then only its thread talks to GIMP.
ShadowStream* streaming = nullptr;

void showProgress(int32_t done, int32_t total) {
  if (total <= 0) return;
  if (streaming)
    streamProgress(*streaming, double(done) / double(total));
  else
    gimp_progress_update(double(done) / double(total));
}

void handedBack(const PiRect32& written) {
  if (streaming) streamHandedBack(*streaming, written);
}

int expectedArguments(const std::string& procedure, const ParameterCatalog& catalog) {
  return procedure == kFilterProcedure ? kLeadingArguments + int(catalog.parameters.size()) : kLeadingArguments + 1;
}

// A layer of its own starts from glue "composite", as `corvantix render` draws it, so its
// opacity follows the light.
void startAsLayer(const ParameterCatalog& catalog, Descriptor& descriptor) {
  std::string ignored;
  applyAssignment(catalog, "glue=composite", descriptor, ignored);
}

// The descriptor the run mode asks for; false and a message when the arguments do not make one.
bool chooseDescriptor(const std::string& procedure, GimpRunMode mode, const GimpParam* arguments,
                      const ParameterCatalog& catalog, Descriptor& descriptor, std::string& error) {
  const bool layer = procedure == kLayerProcedure;
  ParameterCatalog start = catalog;
  if (layer) startAsLayer(catalog, start.defaults);
  if (mode != GIMP_RUN_NONINTERACTIVE) {
    descriptor = lastValues(start, layer ? kLayerProcedure : kFilterProcedure);
    return true;
  }
  const GimpParam* given = arguments + kLeadingArguments;
  if (procedure == kFilterProcedure)
    return descriptorFromArguments(catalog, given, int(catalog.parameters.size()), descriptor, error);
  return descriptorFromAssignments(start, given->data.d_string ? given->data.d_string : "", descriptor, error);
}

}  // namespace

BridgeOutcome judgeRun(const Engine& engine, PiResult result) {
  if (result == kPiNoError) return {};
  if (result == kPiUserCancelled) return {GIMP_PDB_CANCEL, "Corvantix was cancelled"};
  if (result == kEngineRefused) return failure("Corvantix cannot run on this drawable: " + engine.refusal);
  return failure("Corvantix failed with code " + std::to_string(result));
}

bool displayAvailable() {
  const gchar* x11 = g_getenv("DISPLAY");
  const gchar* wayland = g_getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// The X window of the display the procedure was called from, else of the first display GIMP
// has open (in its single-window mode all are one window); 0 without one.
gint gimpWindow() {
  constexpr gint32 kDisplaysLookedAt = 64;
  const gint32 called = gimp_default_display();
  if (called > 0 && gimp_display_is_valid(called)) return gimp_display_get_window_handle(called);
  for (gint32 display = 1; display <= kDisplaysLookedAt; ++display)
    if (gimp_display_is_valid(display)) return gimp_display_get_window_handle(display);
  return 0;
}

// The drawable's pixels and the selection under it, as they are now.
bool readDocument(gint32 image, gint32 drawable, EngineDocument& document, std::vector<uint16_t>& original,
                  std::string& error) {
  return readDrawable(image, drawable, document, original, error) &&
         selectionUnderDrawable(image, drawable, document.mask, error);
}

namespace {

void prepareRun(Engine& engine, EngineDocument&& document, const Descriptor& descriptor, bool interactive) {
  engine.document = std::move(document);
  setEngineDescriptor(engine, descriptor);
  engine.controls.playInfo = interactive ? kPiPlayDisplay : kPiPlayDontDisplay;
  engine.controls.progressObserver = showProgress;
  gimp_progress_init("Corvantix");
}

}  // namespace

// One run of the filter over the document; with the dialog when interactive.
BridgeOutcome filterOnce(Engine& engine, EngineDocument&& document, const Descriptor& descriptor, bool interactive) {
  prepareRun(engine, std::move(document), descriptor, interactive);
  return judgeRun(engine, engineRun(engine, interactive));
}

namespace {

// The stream the observer and the progress report go to while the final run renders.
struct StreamingRun {
  Engine& engine;
  StreamingRun(Engine& running, ShadowStream& stream) : engine(running) {
    streaming = &stream;
    engine.controls.outputObserver = handedBack;
  }
  StreamingRun(const StreamingRun&) = delete;
  StreamingRun& operator=(const StreamingRun&) = delete;
  ~StreamingRun() {
    streaming = nullptr;
    engine.controls.outputObserver = nullptr;
  }
};

// The final run of an in-place call: its result goes into the drawable's shadow buffer while
// the filter still renders.
BridgeOutcome filterIntoShadow(Engine& engine, EngineDocument&& document, const std::vector<uint16_t>& original,
                               const Descriptor& descriptor, gint32 image, gint32 drawable, CallClock& clock) {
  prepareRun(engine, std::move(document), descriptor, false);
  ShadowStream stream;
  std::string error;
  if (!startShadowStream(stream, image, drawable, engine.document, original, error)) return failure(error);
  BridgeOutcome outcome;
  {
    const StreamingRun running(engine, stream);
    outcome = judgeRun(engine, engineRun(engine, false));
  }
  noteStep(clock, "the filter's run");
  const int32_t late = finishShadowStream(stream, outcome.status == GIMP_PDB_SUCCESS);
  if (outcome.status == GIMP_PDB_SUCCESS) {
    const std::string sent = "sending the last " + std::to_string(late) + " tile rows";
    noteStep(clock, sent.c_str());
  }
  return outcome;
}

// Where the result goes: into the drawable; into a new transparent layer the size of the
// image; or, for a float image, whose final render is the light alone, into a new layer over
// the drawable that adds the light to what is below.
enum class Placement { inPlace, newLayer, addedLight };

Placement placementFor(const std::string& procedure, gint32 image) {
  if (procedure == kLayerProcedure) return Placement::newLayer;
  return readsAsFloat(image) ? Placement::addedLight : Placement::inPlace;
}

GeglRectangle resultArea(Placement placement, gint32 image, gint32 drawable) {
  if (placement == Placement::newLayer) return {0, 0, gimp_image_width(image), gimp_image_height(image)};
  gint x = 0, y = 0;
  gimp_drawable_offsets(drawable, &x, &y);
  return {x, y, gimp_drawable_width(drawable), gimp_drawable_height(drawable)};
}

// What the final render works on: the drawable as it is now, or an empty layer (transparent
// for a new layer; black, so that adding it adds the light alone) with the selection over it.
bool finalDocument(Placement placement, gint32 image, gint32 drawable, EngineDocument& document,
                   std::vector<uint16_t>& original, std::string& error) {
  if (placement == Placement::inPlace) return readDocument(image, drawable, document, original, error);
  const GeglRectangle area = resultArea(placement, image, drawable);
  const bool colour = placement == Placement::newLayer ? gimp_image_base_type(image) != GIMP_GRAY
                                                       : bool(gimp_drawable_is_rgb(drawable));
  document = emptyDocument(image, area.width, area.height, colour, placement == Placement::newLayer);
  original.clear();
  return selectionInRectangle(image, area, document.mask, error);
}

// An in-place result is in the shadow buffer already.
bool placeResult(Placement placement, gint32 image, gint32 drawable, const EngineDocument& document,
                 std::string& error) {
  if (placement == Placement::inPlace) return mergeShadowUnmasked(image, drawable, error);
  const GimpLayerMode mode = placement == Placement::newLayer ? GIMP_LAYER_MODE_NORMAL : GIMP_LAYER_MODE_ADDITION;
  return addResultLayer(image, drawable, resultArea(placement, image, drawable), mode, document, error);
}

}  // namespace

std::string pluginBesideProgram() {
  std::error_code unknown;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", unknown);
  // With the error code passed in, a failed lookup does not throw; the bare file name is returned
  // instead.
  return unknown ? std::string(kPluginFileName) : (program.parent_path() / kPluginFileName).string();
}

void startPixelAccess() {
  // The bridge only moves pixels through GEGL buffers, in the drawable's own format for every
  // precision GIMP names: none of GEGL's operations is loaded, nor babl's cache of conversion
  // paths, whose reading took 0.15 s of every call.
  g_setenv("GEGL_PATH", "", TRUE);
  g_setenv("BABL_INHIBIT_CACHE", "1", TRUE);
  gegl_init(nullptr, nullptr);
}

Engine* openSessionEngine(std::string& error) {
  sessionEngine = openEngine(pluginBesideProgram(), error).release();
  return sessionEngine;
}

BridgeOutcome runBridgeProcedure(const std::string& procedure, const GimpParam* arguments, int count) {
  if (count < kLeadingArguments) return failure(procedure + " takes a run mode, an image and a drawable");
  const auto mode = GimpRunMode(arguments[0].data.d_int32);
  const gint32 image = arguments[1].data.d_image, drawable = arguments[2].data.d_drawable;
  CallClock clock;
  const bool interactive = mode == GIMP_RUN_INTERACTIVE;
  const Placement placement = placementFor(procedure, image);
  if (placement == Placement::inPlace)
    if (std::string refusal = whyNotModifiable(drawable); !refusal.empty()) return failure(refusal);
  if (interactive && !displayAvailable())
    return failure("Corvantix cannot open its dialog: there is no display; call it with RUN-NONINTERACTIVE");

  startPixelAccess();
  noteStep(clock, "starting GEGL");
  EngineDocument document;
  std::vector<uint16_t> original;
  std::string error;
  // The dialog shows the drawable's pixels, and an in-place result is made from them; an
  // indexed drawable is refused before the plug-in loads.
  if (!filterTakes(drawable, error)) return failure(error);
  if ((interactive || placement == Placement::inPlace) && !readDocument(image, drawable, document, original, error))
    return failure(error);
  noteStep(clock, "reading the drawable");

  if (!openSessionEngine(error)) return failure("Corvantix cannot be loaded: " + error);
  Engine& engine = *sessionEngine;
  Descriptor defaults;
  if (!recordDefaults(engine, defaults, error)) return failure(error);
  noteStep(clock, "loading the plug-in and its defaults");
  const ParameterCatalog catalog = buildCatalog(engine.plugin, defaults);
  // GIMP's menus pass only the leading three; scripts pass what the registration promised.
  if (mode == GIMP_RUN_NONINTERACTIVE && count != expectedArguments(procedure, catalog))
    return failure(procedure + " was called with " + std::to_string(count) + " arguments but the filter takes " +
                   std::to_string(expectedArguments(procedure, catalog)) +
                   "; its registration is out of date: touch the program and restart GIMP");

  Descriptor descriptor;
  if (!chooseDescriptor(procedure, mode, arguments, catalog, descriptor, error)) return failure(error);
  if (interactive) {
    engine.controls.parentWindow = reinterpret_cast<void*>(uintptr_t(gimpWindow()));
    // The preview's copy goes to the dialog's run; the final render reads the image again.
    if (BridgeOutcome outcome = filterOnce(engine, std::exchange(document, EngineDocument{}), descriptor, true);
        outcome.status != GIMP_PDB_SUCCESS)
      return outcome;
    descriptor = engineDescriptor(engine).value_or(descriptor);
  }
  // Made from the image as it is now: it may have been edited while the dialog was open.
  if (interactive || placement != Placement::inPlace)
    if (!finalDocument(placement, image, drawable, document, original, error)) return failure(error);
  const bool inPlace = placement == Placement::inPlace;
  if (BridgeOutcome outcome =
          inPlace ? filterIntoShadow(engine, std::move(document), original, descriptor, image, drawable, clock)
                  : filterOnce(engine, std::move(document), descriptor, false);
      outcome.status != GIMP_PDB_SUCCESS)
    return outcome;
  if (!inPlace) noteStep(clock, "the filter's run");
  if (!interactive) descriptor = engineDescriptor(engine).value_or(descriptor);
  if (!placeResult(placement, image, drawable, engine.document, error)) return failure(error);
  noteStep(clock, "placing the result");
  keepLastValues(catalog, descriptor, procedure == kLayerProcedure ? kLayerProcedure : kFilterProcedure);
  if (mode != GIMP_RUN_NONINTERACTIVE) gimp_displays_flush();
  return {};
}

}  // namespace corvantix::hosts
