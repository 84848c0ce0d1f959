// corvantix-gimp inside a real GIMP: one batch session runs a table of cases through Script-Fu,
// and each result must equal, sample for sample, what `corvantix apply` writes for the same
// input and parameters. The interactive case's dialog opens on a private Xvfb and is accepted
// with xdotool.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "PngSamples.h"
#include "hosts/engine/SixteenBitSamples.h"
#include "hosts/imagefiles/ImageFiles.h"
#include "hosts/parameters/DefaultsProbe.h"
#include "hosts/parameters/ParameterCatalog.h"
#include "support/RunCommand.h"

namespace corvantix::hosts {

namespace {

namespace fs = std::filesystem;

// dialog: an interactive run, whose dialog (on the test's own X server) is accepted as it opens.
enum class Call { arguments, assignments, lastValues, dialog };
// linear16: the image in 16-bit linear precision first, whose samples are not the ones a
// 15-bit scale gives back; nothingSelected: the small layer with a selection beside it.
enum class Setup { none, featheredSelection, smallLayer, linear16, nothingSelected };

struct BridgeCase {
  // Used in file names, in the script's report and as the GoogleTest parameter name, so it must be
  // unique and consist of letters, digits or underscores.
  const char* name;
  const char* input;  // made by the test in the scratch folder
  Call call;
  // --set assignments; for Call::arguments their values are the procedure's arguments, for
  // Call::lastValues and Call::dialog what the run before used.
  const char* assignments;
  Setup setup = Setup::none;
};

// The small layer: its size and where it lies in the 80 x 60 image.
constexpr int kLayerWidth = 60, kLayerHeight = 40, kLayerX = 14, kLayerY = 12;

// The selection of the linear image, from its top left corner.
struct Size {
  // The rectangle starts at the image's origin, so its width and height are also its exclusive
  // right and bottom limits.
  int width, height;
};
// Smaller than the 80 by 60 image on both axes, which leaves samples outside for the test that
// they stay unchanged. The script and that test share this constant.
constexpr Size kLinearSelection = {50, 40};

// Assignments with a value the filter does not know.
constexpr char kMisspelt[] = "sun radius=40;glue=sparkly";
// A value far too long to be quoted whole.
constexpr int kLongValueBytes = 100000;

const BridgeCase kCases[] = {
    {"rgb8", "rgb8.png", Call::arguments, "glue=sg10;sun radius=33;X center=0.3;flip bow=0;sun type=flat"},
    {"rgba8", "rgba8.png", Call::assignments, "glue=screen;sun radius=40"},
    {"grey8", "grey8.png", Call::assignments, "glue=add;Y center=0.6"},
    {"rgb16", "rgb16.png", Call::assignments, "glue=screen\r\nsun radius=25\r\n"},
    {"rgba16", "rgba16.png", Call::assignments, "glue=lighten;halo radius=80"},
    {"grey16", "grey16.png", Call::arguments, "glue=sg07;master brightness=60"},
    {"feathered", "rgb8.png", Call::assignments, "glue=screen;X center=0.7", Setup::featheredSelection},
    {"smalllayer", "rgb8.png", Call::arguments, "glue=sg10;sun radius=20", Setup::smallLayer},
    {"linear16", "rgb16.png", Call::assignments, "glue=overlay;sun radius=30", Setup::linear16},
    {"unselected16", "rgb16.png", Call::assignments, "glue=screen", Setup::nothingSelected},
    {"dark16", "rgb16.png", Call::assignments, "glue=screen;master brightness=0", Setup::linear16},
    {"set", "rgba8.png", Call::assignments, "glue=overlay;sun type=eclipse;spike count=40"},
    {"repeat", "rgba8.png", Call::lastValues, "glue=overlay;sun type=eclipse;spike count=40"},
    {"dialog", "rgba8.png", Call::dialog, "glue=overlay;sun type=eclipse;spike count=40"},
};

// Runs whose result is a new layer "Corvantix": the layer procedure's, and the plain one's over
// a float image, whose final render is the light alone, added to the picture by the layer's mode.
struct LayerCase {
  const char* name;
  const char* input;
  bool floatLight;  // the plain procedure over a float image
  const char* assignments;
  int depth;  // of the picture `corvantix render` draws for it
};

const LayerCase kLayerCases[] = {
    {"layer", "rgb8.png", false, "sun radius=30;X center=0.4", 8},
    {"layer16", "rgba16.png", false, "halo radius=80;sun type=flat", 16},
    {"float", "float.exr", true, "glue=add;master brightness=90", 32},
};

// Frames as layers over the active layer, each checked against `corvantix animate` and `apply`.
struct AnimationCase {
  const char* name;
  const char* input;
  const char* start;  // --set assignments of the first frame, and of the last over them
  const char* end;
  int frames;
  double framesPerSecond;
  // The layers' names from the top, the active layer last.
  std::vector<std::string> layerNames;
};

const AnimationCase kAnimationCases[] = {
    {"animation",
     "rgb8.png",
     "glue=screen;X center=0.25;sun radius=20;flare X=-0.8",
     "X center=0.75;sun radius=40;flare X=0.8;sun red=40",
     4,
     12,
     {"Frame 4 (83ms)", "Frame 3 (83ms)", "Frame 2 (83ms)", "Frame 1 (83ms)", "Background"}},
    // A transparent frame replaces the one before in playback, rather than being laid over it.
    {"animation16",
     "rgba16.png",
     "glue=lighten;halo radius=20;Y center=0.2",
     "glue=add;halo radius=90;Y center=0.8;sun radius=10",
     3,
     24,
     {"Frame 3 (42ms) (replace)", "Frame 2 (42ms) (replace)", "Frame 1 (42ms) (replace)", "Background"}},
    // The filter gives a float picture the light alone; each frame adds it to the picture.
    {"animationfloat",
     "opaque-float.exr",
     "glue=add;master brightness=90;X center=0.3",
     "X center=0.6",
     2,
     24,
     {"Frame 2 (42ms)", "Frame 1 (42ms)", "Background"}},
};

// From the menu: the last values are the first frame's, the count is typed into GIMP's dialog,
// and the filter's dialog gets a new sun radius typed in before its OK.
constexpr char kMenuAnimationStart[] = "glue=screen;sun radius=25;X center=0.4";
constexpr int kMenuAnimationFrames = 3;
constexpr char kMenuAnimationEnd[] = "sun radius=45";

std::vector<std::string> splitAssignments(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    std::stringstream inner(line);
    for (std::string part; std::getline(inner, part, ';');) {
      if (!part.empty() && part.back() == '\r') part.pop_back();
      if (!part.empty()) parts.push_back(part);
    }
  }
  return parts;
}

// Quotes for the shell. The text itself must not contain a single quote, which would end the
// quoting early.
std::string quote(const std::string& text) { return "'" + text + "'"; }

std::string schemeString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
  }
  return quoted + "\"";
}

// Deterministic pictures with every sample in use: gradients crossed with a hash, alpha from
// fully transparent to opaque; the float picture reaches four times full scale.
EngineDocument makePicture(int16_t imageMode, bool transparency) {
  EngineDocument document = makeDocument(80, 60, imageMode, transparency);
  const int planes = documentPlanes(document);
  // Full scale per depth; 16-bit documents end at 32768, not 65535.
  const double full = document.depth == 8 ? 255 : document.depth == 16 ? 32768 : 4.0;
  for (int y = 0; y < document.height; ++y)
    for (int x = 0; x < document.width; ++x)
      for (int plane = 0; plane < planes; ++plane) {
        // Unsigned arithmetic wraps around by definition, so the hash is the same on every run.
        const unsigned hash = (unsigned(x) * 73856093u) ^ (unsigned(y) * 19349663u) ^ (unsigned(plane) * 83492791u);
        double share = (double(x + y * plane) / 140.0 + double(hash % 97) / 400.0);
        // Keeps the fractional part only, so the gradient starts again from 0 instead of exceeding
        // full scale.
        share -= std::floor(share);
        // The last plane is alpha when there is transparency. The first eight columns are 0, then
        // the share grows with x, for example 0.5 at x = 40.
        if (transparency && plane == planes - 1) share = x < 8 ? 0.0 : double(x) / double(document.width);
        // Integer depths need whole sample values; floats keep their fraction.
        const double value = document.depth == 32 ? share * full : std::round(share * full);
        writeDocumentSample(document, x, y, plane, value);
      }
  return document;
}

// What every script of the session starts with.
constexpr char kSchemeHelpers[] = R"((define (corvantix-try thunk)
  (let ((saved *error-hook*))
    (call-with-current-continuation
      (lambda (leave)
        (set! *error-hook* (lambda args (set! *error-hook* saved) (leave (cons 'failed args))))
        (let ((value (thunk))) (set! *error-hook* saved) (cons 'ran value))))))
(define (corvantix-run name thunk)
  (let ((outcome (corvantix-try thunk)))
    (gimp-message (string-append "corvantix-case " name " "
                                 (if (eq? (car outcome) 'ran) "ran" (string-append "refused: " (cadr outcome)))))))
(define (corvantix-export image drawable path)
  ; The OpenEXR export writes the active layer, whatever drawable it is given.
  (if (= (car (gimp-item-is-layer drawable)) TRUE) (gimp-image-set-active-layer image drawable))
  (if (string=? (substring path (- (string-length path) 4) (string-length path)) ".exr")
      (file-exr-save RUN-NONINTERACTIVE image drawable path path)
      (file-png-save2 RUN-NONINTERACTIVE image drawable path path 0 1 0 0 0 0 0 0 1)))
(define (corvantix-save-selection image path)
  (let ((channel (car (gimp-selection-save image))))
    (file-png-save2 RUN-NONINTERACTIVE image channel path path 0 1 0 0 0 0 0 0 0)
    (gimp-image-remove-channel image channel)))
(define (corvantix-feathered-ellipse image)
  (gimp-context-push)
  (gimp-context-set-feather TRUE)
  (gimp-context-set-feather-radius 14 14)
  (gimp-image-select-ellipse image CHANNEL-OP-REPLACE 18 10 50 36)
  (gimp-context-pop))
; A linear 8-bit image exports as 8-bit non-linear samples, which would hide a change of one
; linear step; at 16 bits every step shows.
(define (corvantix-export-16 image path)
  (let* ((copy (car (gimp-image-duplicate image))) (drawable (car (gimp-image-get-active-drawable copy))))
    (gimp-image-convert-precision copy PRECISION-U16-LINEAR)
    (corvantix-export copy drawable path)
    (gimp-image-delete copy)))
(define corvantix-sources '())
(define (corvantix-load name path)
  (set! corvantix-sources (cons (cons name (car (gimp-file-load RUN-NONINTERACTIVE path path))) corvantix-sources)))
(define (corvantix-source name) (cdr (assoc name corvantix-sources)))
)";

// The session every test looks at, run once for the whole program (see main).
class GimpBridge : public ::testing::Test {
 public:
  static void startSession() {
    scratch = fs::temp_directory_path() / ("corvantix-gimp-" + std::to_string(getpid()));
    fs::remove_all(scratch);
    const fs::path bin = std::getenv("CORVANTIX_BIN");
    for (const char* profile : {"profile", "profile-without-display", "profile-with-interface"}) {
      fs::create_directories(at(profile) / "plug-ins" / "corvantix-gimp");
      // As make install-gimp lays it out: the dialogs need the window module beside the plug-in.
      for (const char* file : {"corvantix-gimp", "corvantix.so", "corvantix-ui-qt.so"})
        fs::copy_file(bin / file, at(profile) / "plug-ins" / "corvantix-gimp" / file);
    }
    fs::create_directories(at("profile") / "plug-ins" / "corvantix-test-editor");
    fs::copy_file(bin / "corvantix-test-editor",
                  at("profile") / "plug-ins" / "corvantix-test-editor" / "corvantix-test-editor");
    fs::create_directories(scratch / "cache");
    fs::create_directories(scratch / "config");
    program = bin / "corvantix";
    writeProfiles();
    makeInputs();
    loadCatalog(bin / "corvantix.so");
    writeScript();
    runGimp();
  }
  static void endSession() {
    // What failed is kept for a look.
    if (::testing::UnitTest::GetInstance()->failed_test_count() == 0) fs::remove_all(scratch);
  }

  // The single place that maps names to scratch files, so the script, the command line and the
  // tests agree on them.
  static fs::path at(const std::string& name) { return scratch / name; }

 protected:
  static void makeInputs() {
    struct Input {
      const char* name;
      int16_t imageMode;
      bool transparency;
    };
    const Input inputs[] = {
        {"rgb8.png", kPiModeRgb, false},        {"rgba8.png", kPiModeRgb, true},
        {"grey8.png", kPiModeGrayScale, false}, {"rgb16.png", kPiModeRgb48, false},
        {"rgba16.png", kPiModeRgb48, true},     {"grey16.png", kPiModeGray16, false},
        {"float.exr", kPiModeRgb96, true},      {"opaque-float.exr", kPiModeRgb96, false},
    };
    for (const Input& input : inputs) {
      std::string error;
      ASSERT_TRUE(writeImageFile(at(input.name), makePicture(input.imageMode, input.transparency), error)) << error;
    }
  }

  static void loadCatalog(const fs::path& plugin) {
    std::string error;
    // Kept in a static member rather than a local, since the catalogue built below goes on
    // pointing into the engine's plug-in file.
    engine = openEngine(plugin, error);
    ASSERT_TRUE(engine) << error;
    Descriptor defaults;
    ASSERT_TRUE(recordDefaults(*engine, defaults, error)) << error;
    catalog = buildCatalog(engine->plugin, defaults);
  }

  // The value of every parameter as a Script-Fu argument: the case's own where it names one,
  // else the default.
  static std::string schemeArguments(const BridgeCase& bridgeCase) {
    std::string arguments;
    // The procedure takes its arguments by position, so exactly one is written per parameter, in
    // catalogue order.
    for (const CatalogParameter& parameter : catalog.parameters) {
      std::string text;
      for (const DescriptorValue& value : catalog.defaults)
        if (value.key == parameter.key) text = formatParameterValue(parameter, value);
      // Script-Fu gets booleans as 1 or 0. Only the default is converted, before the case's own
      // values replace it, so a case has to write its booleans as numbers, as in "flip bow=0".
      if (parameter.valueType == kPiTypeBoolean) text = text == "true" ? "1" : "0";
      for (const std::string& assignment : splitAssignments(bridgeCase.assignments)) {
        const size_t equals = assignment.find('=');
        // Names are resolved by the catalogue's lookup and compared by address, so the assignment
        // applies to this very entry. If a name is assigned twice, the later value wins.
        if (findParameter(catalog, assignment.substr(0, equals)) == &parameter) text = assignment.substr(equals + 1);
      }
      // Enumerated values are passed as Scheme strings, the others as bare numbers.
      arguments += " " + (parameter.valueType == kPiTypeEnumerated ? schemeString(text) : text);
    }
    return arguments;
  }

  static std::string schemeCall(const BridgeCase& bridgeCase) {
    switch (bridgeCase.call) {
      case Call::arguments:
        return "(plug-in-corvantix RUN-NONINTERACTIVE image drawable" + schemeArguments(bridgeCase) + ")";
      case Call::assignments:
        return "(plug-in-corvantix-set RUN-NONINTERACTIVE image drawable " + schemeString(bridgeCase.assignments) + ")";
      // The text "glue=normal" differs from the overlay glue these cases expect. If the call used
      // its argument instead of the remembered values, the picture would not match.
      case Call::lastValues: return "(plug-in-corvantix-set RUN-WITH-LAST-VALS image drawable \"glue=normal\")";
      case Call::dialog: return "(plug-in-corvantix-set RUN-INTERACTIVE image drawable \"glue=normal\")";
    }
    // Reached only by a value outside the four enumerators, which all return above.
    return {};
  }

  // What the command line filters: the input as GIMP loaded it, or the layer GIMP cut from it.
  static bool exportsBefore(const BridgeCase& bridgeCase) {
    return bridgeCase.setup == Setup::smallLayer || bridgeCase.setup == Setup::linear16 ||
           bridgeCase.setup == Setup::nothingSelected;
  }
  static fs::path cliInput(const BridgeCase& bridgeCase) {
    // The image the dialog's OK was pressed over, edited while the dialog was open.
    if (bridgeCase.call == Call::dialog) return at("dialog-edited.png");
    if (!exportsBefore(bridgeCase)) return at(bridgeCase.input);
    return at(std::string(bridgeCase.name) + "-before.png");
  }

  // Each case filters a copy of its input, loaded once.
  static std::string schemeCase(const BridgeCase& bridgeCase) {
    const std::string name = bridgeCase.name;
    const std::string extension = fs::path(bridgeCase.input).extension().string();
    std::string scheme = "(let* ((image (car (gimp-image-duplicate (corvantix-source " +
                         schemeString(bridgeCase.input) +
                         "))))\n       (drawable (car (gimp-image-get-active-drawable image))))\n";
    const bool smallLayer = bridgeCase.setup == Setup::smallLayer || bridgeCase.setup == Setup::nothingSelected;
    if (smallLayer)
      scheme += "  (gimp-layer-resize drawable " + std::to_string(kLayerWidth) + " " + std::to_string(kLayerHeight) +
                " " + std::to_string(-kLayerX) + " " + std::to_string(-kLayerY) + ")\n";
    if (bridgeCase.setup == Setup::linear16 || bridgeCase.setup == Setup::nothingSelected)
      scheme += "  (gimp-image-convert-precision image PRECISION-U16-LINEAR)\n";
    if (exportsBefore(bridgeCase))
      scheme += "  (corvantix-export image drawable " + schemeString(cliInput(bridgeCase)) + ")\n";
    if (bridgeCase.setup == Setup::nothingSelected)
      scheme += "  (gimp-image-select-rectangle image CHANNEL-OP-REPLACE 0 0 " + std::to_string(kLayerX) + " " +
                std::to_string(kLayerY) + ")\n";
    if (bridgeCase.setup == Setup::featheredSelection || bridgeCase.setup == Setup::smallLayer ||
        bridgeCase.setup == Setup::nothingSelected) {
      if (bridgeCase.setup != Setup::nothingSelected) scheme += "  (corvantix-feathered-ellipse image)\n";
      scheme += "  (corvantix-save-selection image " + schemeString(at(name + "-selection-before.png")) + ")\n";
    }
    scheme += "  (corvantix-run " + schemeString(name) + " (lambda () " + schemeCall(bridgeCase) + "))\n";
    scheme += "  (corvantix-export image drawable " + schemeString(at(name + "-gimp" + extension)) + ")\n";
    if (bridgeCase.setup == Setup::featheredSelection)
      scheme += "  (corvantix-save-selection image " + schemeString(at(name + "-selection-after.png")) + ")\n";
    return scheme + "  (gimp-image-delete image))\n";
  }

  static void writeScript() {
    std::ofstream script(at("cases.scm"));
    script << kSchemeHelpers;
    std::vector<std::string> loaded;
    std::vector<std::string> inputs;
    for (const BridgeCase& bridgeCase : kCases) inputs.emplace_back(bridgeCase.input);
    for (const LayerCase& layerCase : kLayerCases) inputs.emplace_back(layerCase.input);
    for (const AnimationCase& animationCase : kAnimationCases) inputs.emplace_back(animationCase.input);
    for (const std::string& input : inputs) {
      if (std::find(loaded.begin(), loaded.end(), input) != loaded.end()) continue;
      loaded.push_back(input);
      script << "(corvantix-load " << schemeString(input) << " " << schemeString(at(input)) << ")\n";
    }
    for (const BridgeCase& bridgeCase : kCases) {
      if (bridgeCase.call == Call::lastValues) script << refusedRuns();
      script << schemeCase(bridgeCase);
    }
    for (const LayerCase& layerCase : kLayerCases) script << schemeLayerCase(layerCase);
    for (const AnimationCase& animationCase : kAnimationCases) script << schemeAnimationCase(animationCase);
    script << "(let ((image (car (gimp-image-duplicate (corvantix-source \"rgb8.png\")))))\n"
           << "  (plug-in-corvantix-set RUN-NONINTERACTIVE image (car (gimp-image-get-active-drawable image)) "
           << schemeString(kMenuAnimationStart) << ")\n  (gimp-image-delete image))\n"
           << schemeAnimationRun("menu-animation", "rgb8.png",
                                 "(plug-in-corvantix-animation RUN-INTERACTIVE image drawable \"\" \"\" 0 0)");
    script << schemeAnimationRun("repeated-animation", "rgb8.png",
                                 "(plug-in-corvantix-animation RUN-WITH-LAST-VALS image drawable \"\" \"\" 0 0)");
    script << "(let ((image (car (gimp-image-duplicate (corvantix-source \"rgb8.png\")))))\n"
           << "  (corvantix-run \"one-frame\" (lambda () (plug-in-corvantix-animation RUN-NONINTERACTIVE image (car "
              "(gimp-image-get-active-drawable image)) \"\" \"sun radius=40\" 1 12)))\n"
           << "  (gimp-message (string-append \"corvantix-layers one-frame \" (number->string (car "
              "(gimp-image-get-layers image)))))\n"
           << "  (gimp-image-delete image))\n";
    // An indexed image is refused and left as it was.
    script << "(let* ((image (car (gimp-image-duplicate (corvantix-source \"rgb8.png\"))))\n"
           << "       (drawable (car (gimp-image-get-active-drawable image))))\n"
           << "  (gimp-image-convert-indexed image CONVERT-DITHER-NONE CONVERT-PALETTE-GENERATE 16 FALSE FALSE \"\")\n"
           << "  (corvantix-export image drawable " << schemeString(at("indexed-before.png")) << ")\n"
           << "  (corvantix-run \"indexed\" (lambda () (plug-in-corvantix-set RUN-NONINTERACTIVE image drawable "
              "\"glue=screen\")))\n"
           << "  (corvantix-export image drawable " << schemeString(at("indexed-gimp.png")) << ")\n"
           << "  (gimp-image-delete image))\n"
           // What the filter leaves alone in a linear 8-bit image comes back as it was.
           // From 16 bits, so that it holds linear values an 8-bit non-linear image cannot.
           << "(let* ((image (car (gimp-image-duplicate (corvantix-source \"rgb16.png\"))))\n"
           << "       (drawable (car (gimp-image-get-active-drawable image))))\n"
           << "  (gimp-image-convert-precision image PRECISION-U8-LINEAR)\n"
           << "  (gimp-image-select-rectangle image CHANNEL-OP-REPLACE 0 0 " << kLinearSelection.width << " "
           << kLinearSelection.height << ")\n"
           << "  (corvantix-export-16 image " << schemeString(at("linear-before.png")) << ")\n"
           << "  (corvantix-run \"linear\" (lambda () (plug-in-corvantix-set RUN-NONINTERACTIVE image drawable "
              "\"glue=screen\")))\n"
           << "  (corvantix-export-16 image " << schemeString(at("linear-gimp.png")) << ")\n"
           << "  (gimp-image-delete image))\n"
           << "(let ((image (car (gimp-image-duplicate (corvantix-source \"rgb8.png\")))))\n"
           << "  (corvantix-run \"misspelt\" (lambda () (plug-in-corvantix-set RUN-NONINTERACTIVE image (car "
              "(gimp-image-get-active-drawable image)) "
           << schemeString(kMisspelt) << ")))\n"
           << "  (corvantix-run \"long\" (lambda () (plug-in-corvantix-set RUN-NONINTERACTIVE image (car "
              "(gimp-image-get-active-drawable image)) (string-append \"sun radius=\" (make-string "
           << kLongValueBytes << " #\\x)))))\n"
           << "  (gimp-image-delete image))\n"
           << "(gimp-message \"corvantix-cases done\")\n";
    // With GIMP's windows, the dialog is kept above the image's.
    std::ofstream(at("with-interface.scm"))
        << "(gimp-message-set-handler CONSOLE)\n"
        << kSchemeHelpers << "(let* ((image (car (gimp-file-load RUN-NONINTERACTIVE " << schemeString(at("rgb8.png"))
        << " \"rgb8.png\")))\n       (drawable (car (gimp-image-get-active-drawable image)))\n"
        << "       (display (car (gimp-display-new image))))\n"
        << "  (gimp-message (string-append \"corvantix-window image \" (number->string (car "
           "(gimp-display-get-window-handle display)))))\n"
        << "  (corvantix-run \"with-interface\" (lambda () (plug-in-corvantix-set RUN-INTERACTIVE image drawable "
           "\"\"))))\n";
    // Without a display the dialog cannot open, and the run must fail saying so.
    std::ofstream(at("without-display.scm"))
        << kSchemeHelpers << "(let* ((image (car (gimp-file-load RUN-NONINTERACTIVE " << schemeString(at("rgb8.png"))
        << " \"rgb8.png\")))\n       (drawable (car (gimp-image-get-active-drawable image))))\n"
        << "  (corvantix-run \"without-display\" (lambda () (plug-in-corvantix-set RUN-INTERACTIVE image drawable "
           "\"\")))\n"
        << "  (corvantix-export image drawable " << schemeString(at("without-display-gimp.png")) << "))\n";
  }

  // The new layer and the drawable under it exported apart, and what the image's layers are.
  static std::string schemeLayerCase(const LayerCase& layerCase) {
    const std::string name = layerCase.name, extension = fs::path(layerCase.input).extension().string();
    const std::string procedure = layerCase.floatLight ? "plug-in-corvantix-set" : "plug-in-corvantix-layer";
    return "(let* ((image (car (gimp-image-duplicate (corvantix-source " + schemeString(layerCase.input) +
           "))))\n       (drawable (car (gimp-image-get-active-drawable image))))\n" +
           "  (corvantix-export image drawable " + schemeString(at(name + "-before" + extension)) +
           ")\n  (corvantix-run " + schemeString(name) + " (lambda () (" + procedure +
           " RUN-NONINTERACTIVE image drawable " + schemeString(layerCase.assignments) +
           ")))\n"
           "  (let ((layer (car (gimp-image-get-layer-by-name image \"Corvantix\"))))\n"
           "    (gimp-message (string-append \"corvantix-layer " +
           name +
           " \" (number->string (car (gimp-image-get-layers image))) \" layers, mode \"\n"
           "      (if (= (car (gimp-layer-get-mode layer)) LAYER-MODE-ADDITION) \"addition\" \"normal\")\n"
           "      \", \" (number->string (car (gimp-drawable-width layer))) \"x\"\n"
           "      (number->string (car (gimp-drawable-height layer)))\n"
           "      (if (= (car (gimp-image-get-active-layer image)) layer) \", active\" \"\")))\n"
           "    (corvantix-export image layer " +
           schemeString(at(name + "-gimp" + extension)) +
           "))\n"
           "  (corvantix-export image drawable " +
           schemeString(at(name + "-original" + extension)) + ")\n  (gimp-image-delete image))\n";
  }

  // The frames exported by their place from the bottom, the layers' names from the top, and the
  // original layer as it is after the run.
  static std::string schemeAnimationRun(const std::string& name, const std::string& input, const std::string& call) {
    const std::string extension = fs::path(input).extension().string();
    return "(let* ((image (car (gimp-image-duplicate (corvantix-source " + schemeString(input) +
           "))))\n       (drawable (car (gimp-image-get-active-drawable image))))\n" +
           "  (corvantix-export image drawable " + schemeString(at(name + "-before" + extension)) + ")\n" +
           "  (corvantix-run " + schemeString(name) + " (lambda () " + call +
           "))\n"
           "  (let* ((layers (cadr (gimp-image-get-layers image))) (count (vector-length layers)) (names \"\"))\n"
           "    (do ((i 0 (+ i 1))) ((= i count))\n"
           "      (set! names (string-append names \"|\" (car (gimp-item-get-name (vector-ref layers i))))))\n"
           "    (gimp-message (string-append \"corvantix-layers " +
           name +
           " \" names))\n"
           "    (do ((i 0 (+ i 1))) ((>= i (- count 1)))\n"
           "      (corvantix-export image (vector-ref layers (- count 2 i)) (string-append " +
           schemeString(at(name + "-frame-").string()) + " (number->string i) " + schemeString(extension) +
           "))))\n"
           "  (corvantix-export image drawable " +
           schemeString(at(name + "-original" + extension)) + ")\n  (gimp-image-delete image))\n";
  }
  static std::string schemeAnimationCase(const AnimationCase& animationCase) {
    std::ostringstream rate;
    rate << animationCase.framesPerSecond;
    return schemeAnimationRun(animationCase.name, animationCase.input,
                              "(plug-in-corvantix-animation RUN-NONINTERACTIVE image drawable " +
                                  schemeString(animationCase.start) + " " + schemeString(animationCase.end) + " " +
                                  std::to_string(animationCase.frames) + " " + rate.str() + ")");
  }

  // Between a run and its repeat, so the repeat shows that a refused run leaves the last values
  // alone: a group layer, and a layer whose contents are locked (left as it was).
  static std::string refusedRuns() {
    return "(let* ((image (car (gimp-image-duplicate (corvantix-source \"rgb8.png\"))))\n"
           "       (layer (car (gimp-image-get-active-drawable image)))\n"
           "       (group (car (gimp-layer-group-new image))))\n"
           "  (gimp-image-insert-layer image group 0 0)\n"
           "  (gimp-item-set-name group \"Corvantix group\")\n"
           "  (gimp-image-reorder-item image layer group 0)\n"
           "  (corvantix-run \"group\" (lambda () (plug-in-corvantix-set RUN-NONINTERACTIVE image group "
           "\"glue=add;sun radius=70\")))\n"
           "  (gimp-image-delete image))\n"
           "(let* ((image (car (gimp-image-duplicate (corvantix-source \"rgb8.png\"))))\n"
           "       (drawable (car (gimp-image-get-active-drawable image))))\n"
           "  (gimp-item-set-name drawable \"Corvantix locked\")\n"
           "  (gimp-item-set-lock-content drawable TRUE)\n"
           "  (corvantix-export image drawable " +
           schemeString(at("locked-before.png")) +
           ")\n"
           "  (corvantix-run \"locked\" (lambda () (plug-in-corvantix-set RUN-NONINTERACTIVE image drawable "
           "\"glue=add;sun radius=70\")))\n"
           "  (corvantix-export image drawable " +
           schemeString(at("locked-gimp.png")) +
           ")\n"
           "  (gimp-image-delete image))\n";
  }

  // GIMP queries every plug-in of a new profile at its start and Script-Fu loads every script
  // at each of its own, so this profile sees only the plug-ins the cases use and no scripts
  // but Script-Fu's own.
  static void writeProfiles() {
    const fs::path plugins = scratch / "system-plug-ins", scripts = scratch / "scripts";
    fs::create_directories(plugins);
    fs::create_directories(scripts);
    for (const char* plugin : {"script-fu", "file-png", "file-exr", "file-gegl"})
      fs::create_directory_symlink(fs::path(GIMP_PLUGIN_DIR) / plugin, plugins / plugin);
    for (const char* init : {"script-fu.init", "script-fu-compat.init", "plug-in-compat.init"})
      fs::create_symlink(fs::path(GIMP_SCRIPT_DIR) / init, scripts / init);
    for (const char* profile : {"profile", "profile-without-display", "profile-with-interface"}) {
      // GIMP writes its data folders at exit and complains of any that is missing.
      for (const char* folder : {"brushes", "dynamics", "gradients", "palettes", "patterns", "tool-presets"})
        fs::create_directories(at(profile) / folder);
      std::ofstream(at(profile) / "gimprc")
          << "(plug-in-path \"" << (at(profile) / "plug-ins").string() << ":" << plugins.string()
          << "\")\n(script-fu-path \"" << scripts.string() << "\")\n";
    }
  }

  // Presses the dialog's OK once it has opened, after a look at it and an edit of the image
  // behind it.
  static void writeDialogAccepter() {
    std::ofstream(at("accept-dialog.sh")) << R"script(for i in $(seq 1200); do
  id=$(xdotool search --onlyvisible --name '^Corvantix$' 2>/dev/null | head -1)
  [ -n "$id" ] && break
  sleep 0.1
done
[ -n "$id" ] || exit 1
sleep 1
import -window root dialog.png
touch edit-request
for i in $(seq 100); do [ -e edit-done ] && break; sleep 0.1; done
eval "$(xdotool getwindowgeometry --shell "$id")"
xdotool mousemove $((X + 905)) $((Y + 622)) click 1
)script";
  }

  // Types the count into GIMP's frames dialog and a sun radius into the filter's, each taking
  // Enter as OK.
  static void writeAnimationAccepter() {
    std::ofstream(at("accept-animation.sh"))
        << "wait_for() {\n  for i in $(seq 1200); do\n"
           "    id=$(xdotool search --onlyvisible --name \"$1\" 2>/dev/null | head -1)\n"
           "    [ -n \"$id\" ] && return 0\n    sleep 0.1\n  done\n  return 1\n}\n"
           "wait_for '^Corvantix Animation$' || exit 1\nsleep 0.5\nxdotool windowfocus --sync \"$id\"\n"
           "xdotool key ctrl+a\nxdotool type "
        << kMenuAnimationFrames
        << "\nxdotool key Return\n"
           "wait_for '^Corvantix$' || exit 1\nsleep 1\nxdotool windowfocus --sync \"$id\"\n"
           "xdotool key ctrl+a\nxdotool type "
        << std::string(kMenuAnimationEnd).substr(std::string(kMenuAnimationEnd).find('=') + 1)
        << "\nsleep 0.3\nxdotool key Return\n";
  }

  // GIMP, without its interface unless asked, with a profile of the scratch folder, running a
  // script. With its windows, GIMP would ask whether to drop the unsaved images at the end.
  static std::string gimpCommand(const char* profile, const char* script, bool withInterface = false) {
    // A sanitizer build's plug-in process ends inside GLib, which keeps its memory to the end.
    return "env -u WAYLAND_DISPLAY CORVANTIX_TEST_SCRATCH=" + quote(scratch.string()) +
           " GIMP2_DIRECTORY=" + quote(at(profile).string()) + " XDG_CACHE_HOME=" + quote(at("cache").string()) +
           " XDG_CONFIG_HOME=" + quote(at("config").string()) + " ASAN_OPTIONS=detect_leaks=0 timeout 100 gimp " +
           (withInterface ? "" : "-i ") + "-d -f -b " + quote("(load " + schemeString(at(script)) + ")") +
           (withInterface ? " -b '(gimp-quit 1)'" : " -b '(gimp-quit 0)'") + " </dev/null";
  }

  // The cases on an X server of their own for the plug-in's dialog; beside them, a session
  // without any display.
  static void runGimp() {
    writeDialogAccepter();
    writeAnimationAccepter();
    writeWindowWatcher();
    const std::string command =
        "cd " + quote(scratch.string()) + " && { env -u DISPLAY " +
        gimpCommand("profile-without-display", "without-display.scm") +
        " >without-display.log 2>&1 & alone=$!; "
        "{ Xvfb -displayfd 4 -noreset -screen 0 1280x1024x24 -nolisten tcp 4>display-interface 2>/dev/null & "
        "xvfb=$!; for i in $(seq 100); do [ -s display-interface ] && break; sleep 0.1; done; "
        "export DISPLAY=:$(cat display-interface); sh watch-window.sh & watcher=$!; " +
        gimpCommand("profile-with-interface", "with-interface.scm", true) +
        " >with-interface.log 2>&1; kill $watcher $xvfb 2>/dev/null; } & interface=$!; "
        "Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>display 2>/dev/null & "
        "xvfb=$!; for i in $(seq 100); do [ -s display ] && break; sleep 0.1; done; "
        "export DISPLAY=:$(cat display); sh accept-dialog.sh & accepter=$!; sh accept-animation.sh & animator=$!; " +
        gimpCommand("profile", "cases.scm") + "; kill $accepter $animator $xvfb 2>/dev/null; wait $alone $interface; }";
    int status = 0;
    log = runCommand(command, status);
    for (const char* other : {"without-display.log", "with-interface.log"}) {
      std::ifstream file(at(other));
      log += std::string(std::istreambuf_iterator<char>(file), {});
    }
    std::ofstream(at("gimp.log")) << log;
  }

  // In GIMP with its windows: notes which window the dialog is kept above, then cancels it.
  static void writeWindowWatcher() {
    std::ofstream(at("watch-window.sh")) << R"script(for i in $(seq 1200); do
  id=$(xdotool search --onlyvisible --name '^Corvantix$' 2>/dev/null | head -1)
  [ -n "$id" ] && break
  sleep 0.1
done
[ -n "$id" ] || exit 1
sleep 0.5
xprop -id "$id" WM_TRANSIENT_FOR >transient-for.txt
eval "$(xdotool getwindowgeometry --shell "$id")"
xdotool mousemove $((X + 729)) $((Y + 622)) click 1
)script";
  }

  // The line the script printed for the case, after its name.
  static std::string reported(const std::string& name, const std::string& kind = "case") {
    const std::string marker = "corvantix-" + kind + " " + name + " ";
    const size_t found = log.find(marker);
    if (found == std::string::npos) return "(no report)";
    const size_t start = found + marker.size();
    return log.substr(start, log.find('\n', start) - start);
  }

  static EngineDocument readPicture(const fs::path& path) {
    EngineDocument document;
    std::string error;
    EXPECT_TRUE(readImageFile(path, document, error)) << error;
    return document;
  }

  static fs::path scratch, program;
  static std::unique_ptr<Engine> engine;  // the catalogue's enumerations point into its plug-in file
  static ParameterCatalog catalog;
  static std::string log;
};

fs::path GimpBridge::scratch, GimpBridge::program;
// Defined before the catalogue, so it is destroyed after it, as statics in one file are destroyed
// in reverse order. The catalogue's pointers into the engine therefore never outlast it.
std::unique_ptr<Engine> GimpBridge::engine;
ParameterCatalog GimpBridge::catalog;
std::string GimpBridge::log;

// The mask the command line gets: the selection under the layer.
void cropMask(const fs::path& selection, const fs::path& mask, int x, int y, int width, int height) {
  EngineDocument whole;
  std::string error;
  ASSERT_TRUE(readImageFile(selection, whole, error)) << error;
  // The mask has the layer's size rather than the image's, because the command line filters the
  // layer alone.
  EngineDocument part = makeDocument(width, height, kPiModeGrayScale);
  // Copies sample values without rescaling. For the small layer, mask pixel (0, 0) comes from (14,
  // 12) in the image; the full-size case starts at (0, 0) and copies everything.
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column)
      writeDocumentSample(part, column, row, 0, readDocumentSample(whole, x + column, y + row, 0));
  ASSERT_TRUE(writeImageFile(mask, part, error)) << error;
}

void expectSamePicture(const EngineDocument& gimp, const EngineDocument& cli, const std::string& what) {
  // Equal dimensions and planes are asserted first, since the loop takes its limits from one
  // picture and reads the other with them.
  ASSERT_EQ(gimp.width, cli.width) << what;
  ASSERT_EQ(gimp.height, cli.height) << what;
  ASSERT_EQ(gimp.depth, cli.depth) << what;
  ASSERT_EQ(documentPlanes(gimp), documentPlanes(cli)) << what;
  int differing = 0;
  std::string first;
  for (int y = 0; y < gimp.height; ++y)
    for (int x = 0; x < gimp.width; ++x)
      for (int plane = 0; plane < documentPlanes(gimp); ++plane) {
        const double a = readDocumentSample(gimp, x, y, plane), b = readDocumentSample(cli, x, y, plane);
        // Exact comparison without tolerance, as both hosts are meant to deliver the same samples.
        if (a == b) continue;
        // Counts every difference but describes only the first, which keeps the message readable
        // when a whole picture is off.
        if (differing++ == 0)
          first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") plane " + std::to_string(plane) + ": " +
                  std::to_string(a) + " in GIMP, " + std::to_string(b) + " from the command line";
      }
  EXPECT_EQ(differing, 0) << what << ": samples differ, first at " << first;
}

PngSamples readSamples(const fs::path& path) {
  PngSamples picture;
  std::string error;
  EXPECT_TRUE(readPngSamples(path, picture, error)) << error;
  return picture;
}

// The command line keeps a 16-bit file's own sample where the filter left it alone, as the
// bridge does; samples compared with all 16 bits.
void expectSameSixteenBitFile(const fs::path& gimpFile, const fs::path& cliFile, const fs::path& inputFile) {
  const PngSamples gimp = readSamples(gimpFile), cli = readSamples(cliFile), input = readSamples(inputFile);
  ASSERT_EQ(gimp.samples.size(), cli.samples.size()) << gimpFile;
  ASSERT_EQ(input.samples.size(), cli.samples.size()) << inputFile;
  int differing = 0;
  for (size_t i = 0; i < cli.samples.size(); ++i) {
    const uint16_t untouched = fileSampleFromHost16(hostSampleFromFile16(input.samples[i]));
    const uint16_t expected = cli.samples[i] == untouched ? input.samples[i] : cli.samples[i];
    differing += gimp.samples[i] != expected;
  }
  EXPECT_EQ(differing, 0) << gimpFile << ": 16-bit samples differ from the command line's";
}

TEST_F(GimpBridge, TheSessionRanEveryCaseWithoutAnExecutionErrorOrACrash) {
  EXPECT_EQ(log.find("execution error"), std::string::npos) << log;
  EXPECT_EQ(log.find("Plug-in crashed"), std::string::npos) << log;
  // An absent error text alone would also fit a session that never ran; this message is printed
  // only at the script's end.
  EXPECT_NE(log.find("corvantix-cases done"), std::string::npos) << log;
}

// Adds the parameter through the interface class because GimpBridge is already a Test; deriving
// from TestWithParam too would bring in a second Test base.
class GimpBridgeCase : public GimpBridge, public ::testing::WithParamInterface<BridgeCase> {};

TEST_P(GimpBridgeCase, GivesExactlyWhatTheCommandLineWrites) {
  const BridgeCase& bridgeCase = GetParam();
  const std::string name = bridgeCase.name;
  const std::string extension = fs::path(bridgeCase.input).extension().string();
  ASSERT_EQ(reported(name), "ran");

  std::string command = quote(program.string()) + " apply " + quote(cliInput(bridgeCase).string()) + " " +
                        quote(at(name + "-cli" + extension).string()) + " --compression none";
  // The bridge gives a float layer the light alone; apply would add it to the picture.
  if (extension == ".exr") command += " --light-only";
  for (const std::string& assignment : splitAssignments(bridgeCase.assignments))
    command += " --set " + quote(assignment);
  if (bridgeCase.setup != Setup::none && bridgeCase.setup != Setup::linear16) {
    const bool small = bridgeCase.setup == Setup::smallLayer || bridgeCase.setup == Setup::nothingSelected;
    cropMask(at(name + "-selection-before.png"), at(name + "-mask.png"), small ? kLayerX : 0, small ? kLayerY : 0,
             small ? kLayerWidth : 80, small ? kLayerHeight : 60);
    command += " --mask " + quote(at(name + "-mask.png").string());
  }
  int status = 0;
  const std::string output =
      runCommand("env XDG_CACHE_HOME=" + quote(at("cli-cache").string()) + " " + command, status);
  ASSERT_EQ(status, 0) << command << "\n" << output;

  const EngineDocument gimp = readPicture(at(name + "-gimp" + extension));
  expectSamePicture(gimp, readPicture(at(name + "-cli" + extension)), name);
  if (gimp.depth == 16) expectSameSixteenBitFile(at(name + "-gimp.png"), at(name + "-cli.png"), cliInput(bridgeCase));
  if (bridgeCase.setup == Setup::smallLayer) {
    EXPECT_EQ(gimp.width, kLayerWidth);
  }
  if (bridgeCase.setup == Setup::featheredSelection) {
    expectSamePicture(readPicture(at(name + "-selection-after.png")), readPicture(at(name + "-selection-before.png")),
                      name + ": the selection put back");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, GimpBridgeCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BridgeCase>& info) { return info.param.name; });

void expectSameColour(const EngineDocument& gimp, const EngineDocument& cli, const std::string& what) {
  ASSERT_EQ(gimp.width, cli.width) << what;
  ASSERT_EQ(gimp.height, cli.height) << what;
  ASSERT_EQ(gimp.colourPlanes, cli.colourPlanes) << what;
  int differing = 0;
  for (int y = 0; y < gimp.height; ++y)
    for (int x = 0; x < gimp.width; ++x)
      for (int plane = 0; plane < gimp.colourPlanes; ++plane)
        differing += readDocumentSample(gimp, x, y, plane) != readDocumentSample(cli, x, y, plane);
  EXPECT_EQ(differing, 0) << what << ": colour samples differ";
}

class GimpLayerCase : public GimpBridge, public ::testing::WithParamInterface<LayerCase> {};

// The layer equals what the command line draws for the same settings: `render` for a new layer,
// the light alone for a float picture (apply's --light-only, where the command line has it, else
// apply itself, which then gives the light alone); the drawable is left as it was.
TEST_P(GimpLayerCase, AddsALayerEqualToTheCommandLinesAndLeavesTheDrawableAlone) {
  const LayerCase& layerCase = GetParam();
  const std::string name = layerCase.name, extension = fs::path(layerCase.input).extension().string();
  ASSERT_EQ(reported(name), "ran");
  EXPECT_EQ(reported(name, "layer"),
            std::string("2 layers, mode ") + (layerCase.floatLight ? "addition" : "normal") + ", 80x60, active");

  std::string command = quote(program.string());
  if (layerCase.floatLight) {
    int status = 0;
    const bool lightOnly =
        runCommand(quote(program.string()) + " --help", status).find("--light-only") != std::string::npos;
    command += " apply " + quote(at(layerCase.input).string()) + " " + quote(at(name + "-cli.exr").string()) +
               (lightOnly ? " --light-only" : "");
  } else {
    command += " render 80x60 " + quote(at(name + "-cli.png").string()) + " --depth " + std::to_string(layerCase.depth);
  }
  for (const std::string& assignment : splitAssignments(layerCase.assignments))
    command += " --set " + quote(assignment);
  int status = 0;
  const std::string output = runCommand(
      "env XDG_CACHE_HOME=" + quote(at("cli-cache").string()) + " " + command + " --compression none", status);
  ASSERT_EQ(status, 0) << command << "\n" << output;
  const EngineDocument gimp = readPicture(at(name + "-gimp" + extension));
  const EngineDocument cli = readPicture(at(name + "-cli" + extension));
  if (layerCase.floatLight)
    expectSameColour(gimp, cli, name);
  else
    expectSamePicture(gimp, cli, name);
  // Both through GIMP's export, which drops the colour of transparent float pixels.
  expectSamePicture(readPicture(at(name + "-original" + extension)), readPicture(at(name + "-before" + extension)),
                    name + ": the drawable");
}

INSTANTIATE_TEST_SUITE_P(Layers, GimpLayerCase, ::testing::ValuesIn(kLayerCases),
                         [](const ::testing::TestParamInfo<LayerCase>& info) { return info.param.name; });

// The command line's `--set` options of the assignments.
std::string setOptions(const std::string& assignments) {
  std::string options;
  for (const std::string& assignment : splitAssignments(assignments)) options += " --set '" + assignment + "'";
  return options;
}

class GimpAnimationCase : public GimpBridge, public ::testing::WithParamInterface<AnimationCase> {
 protected:
  static void expectSameFrame(const fs::path& gimp, const fs::path& cli, const std::string& what) {
    expectSamePicture(readPicture(gimp), readPicture(cli), what);
    if (readPicture(gimp).depth == 16) expectSameSixteenBitFile(gimp, cli, at(GetParam().input));
  }
  static void runCli(const std::string& command) {
    int status = 0;
    const std::string output = runCommand("env XDG_CACHE_HOME=" + quote(at("cli-cache").string()) + " " +
                                              quote(program.string()) + " " + command + " --compression none",
                                          status);
    ASSERT_EQ(status, 0) << command << "\n" << output;
  }
};

// Every frame equals `corvantix animate`'s for the same two keyframes, the first and the last
// `apply` with the start and with the end; the layer they are made of is left as it was.
TEST_P(GimpAnimationCase, AddsFramesEqualToTheCommandLinesNamedForPlaybackAndLeavesTheLayerAlone) {
  const AnimationCase& animationCase = GetParam();
  const std::string name = animationCase.name, extension = fs::path(animationCase.input).extension().string();
  ASSERT_EQ(reported(name), "ran");
  std::string names;
  for (const std::string& layer : animationCase.layerNames) names += "|" + layer;
  EXPECT_EQ(reported(name, "layers"), names);

  const std::string input = quote(at(animationCase.input).string());
  runCli("animate " + quote(animationCase.start) + " " + quote(animationCase.end) + " --frames " +
         std::to_string(animationCase.frames) + " --over " + input + " " +
         quote(at(name + "-animate-%d" + extension).string()));
  runCli("apply " + input + " " + quote(at(name + "-start" + extension).string()) + setOptions(animationCase.start));
  runCli("apply " + input + " " + quote(at(name + "-end" + extension).string()) +
         setOptions(std::string(animationCase.start) + ";" + animationCase.end));
  const auto frame = [&](const std::string& kind, int index) {
    return at(name + "-" + kind + "-" + std::to_string(index) + extension);
  };
  for (int index = 0; index < animationCase.frames; ++index)
    expectSameFrame(frame("frame", index), frame("animate", index), name + " frame " + std::to_string(index + 1));
  expectSameFrame(frame("frame", 0), at(name + "-start" + extension), name + ": the first frame");
  expectSameFrame(frame("frame", animationCase.frames - 1), at(name + "-end" + extension), name + ": the last frame");
  expectSamePicture(readPicture(at(name + "-original" + extension)), readPicture(at(name + "-before" + extension)),
                    name + ": the layer");
}

INSTANTIATE_TEST_SUITE_P(Animations, GimpAnimationCase, ::testing::ValuesIn(kAnimationCases),
                         [](const ::testing::TestParamInfo<AnimationCase>& info) { return info.param.name; });

// The first frame has the last values, the count is the one typed into the dialog, the rate the
// last animation's (24 frames a second), the last frame what the filter's dialog accepted.
TEST_F(GimpBridge, TheMenusAnimationGoesFromTheLastValuesToTheDialogs) {
  ASSERT_EQ(reported("menu-animation"), "ran");
  EXPECT_EQ(reported("menu-animation", "layers"), "|Frame 3 (42ms)|Frame 2 (42ms)|Frame 1 (42ms)|Background");
  const auto applied = [&](const std::string& assignments, const std::string& output) {
    int status = 0;
    const std::string command = quote(program.string()) + " apply " + quote(at("rgb8.png").string()) + " " +
                                quote(at(output).string()) + setOptions(assignments) + " --compression none";
    const std::string said =
        runCommand("env XDG_CACHE_HOME=" + quote(at("cli-cache").string()) + " " + command, status);
    EXPECT_EQ(status, 0) << command << "\n" << said;
    return readPicture(at(output));
  };
  expectSamePicture(readPicture(at("menu-animation-frame-0.png")), applied(kMenuAnimationStart, "menu-start.png"),
                    "the first frame");
  expectSamePicture(readPicture(at("menu-animation-frame-" + std::to_string(kMenuAnimationFrames - 1) + ".png")),
                    applied(std::string(kMenuAnimationStart) + ";" + kMenuAnimationEnd, "menu-end.png"),
                    "the last frame");
}

TEST_F(GimpBridge, RepeatingAnAnimationGivesItsFramesAgain) {
  ASSERT_EQ(reported("repeated-animation"), "ran");
  EXPECT_EQ(reported("repeated-animation", "layers"), reported("menu-animation", "layers"));
  for (int index = 0; index < kMenuAnimationFrames; ++index) {
    const std::string frame = "-frame-" + std::to_string(index) + ".png";
    expectSamePicture(readPicture(at("repeated-animation" + frame)), readPicture(at("menu-animation" + frame)),
                      "frame " + std::to_string(index + 1));
  }
}

TEST_F(GimpBridge, AnAnimationOfOneFrameIsRefusedAndAddsNoLayer) {
  EXPECT_THAT(reported("one-frame"), ::testing::EndsWith("an animation takes from 2 to 1000 frames, not 1"));
  EXPECT_EQ(reported("one-frame", "layers"), "1");
}

// The edit made while the dialog was open: its result above is made from it.
TEST_F(GimpBridge, AnEditWhileTheDialogIsOpenIsKept) {
  const EngineDocument edited = readPicture(at("dialog-edited.png")), input = readPicture(at("rgba8.png"));
  ASSERT_EQ(edited.pixels.size(), input.pixels.size());
  EXPECT_NE(edited.pixels, input.pixels);
}

TEST_F(GimpBridge, RepeatGivesTheRunBefore) {
  // Compares two GIMP results directly, so it holds whatever the command line produces.
  expectSamePicture(readPicture(at("repeat-gimp.png")), readPicture(at("set-gimp.png")), "repeat");
}

// Neither a run where nothing is selected nor one without light may change a 16-bit sample.
TEST_F(GimpBridge, SixteenBitSamplesTheFilterLeavesAloneComeBackBitIdentical) {
  for (const char* name : {"unselected16", "dark16"}) {
    const PngSamples before = readSamples(at(std::string(name) + "-before.png"));
    const PngSamples after = readSamples(at(std::string(name) + "-gimp.png"));
    ASSERT_EQ(before.bitDepth, 16) << name;
    ASSERT_EQ(after.samples.size(), before.samples.size()) << name;
    size_t changed = 0;
    for (size_t i = 0; i < before.samples.size(); ++i) changed += after.samples[i] != before.samples[i];
    EXPECT_EQ(changed, 0u) << name << ": of " << before.samples.size() << " samples";
  }
}

TEST_F(GimpBridge, TheFloatPictureKeepsLightAboveFullScale) {
  const EngineDocument gimp = readPicture(at("float-gimp.exr"));
  // Reads plane 0 only. The input goes well above 1, so a conversion that clipped at full scale on
  // the way through GIMP would leave at most 1 and fail.
  double brightest = 0;
  for (int y = 0; y < gimp.height; ++y)
    for (int x = 0; x < gimp.width; ++x) brightest = std::max(brightest, readDocumentSample(gimp, x, y, 0));
  EXPECT_GT(brightest, 1.5);
}

TEST_F(GimpBridge, AnIndexedImageIsRefusedWithGimpsMessageAndLeftAsItWas) {
  // Script-Fu puts where in the script the call was before GIMP's message.
  EXPECT_THAT(
      reported("indexed"),
      ::testing::AllOf(::testing::StartsWith("refused: "),
                       ::testing::EndsWith("Procedure execution of plug-in-corvantix-set failed: Corvantix works "
                                           "on RGB and grey images; convert this indexed image with Image > "
                                           "Mode first")));
  // Both pictures were exported after the conversion to indexed colour, so the conversion itself
  // does not count as a change.
  expectSamePicture(readPicture(at("indexed-gimp.png")), readPicture(at("indexed-before.png")), "indexed");
}

TEST_F(GimpBridge, ALinearImageKeepsEverySampleTheFilterLeavesAlone) {
  ASSERT_EQ(reported("linear"), "ran");
  const EngineDocument before = readPicture(at("linear-before.png")), after = readPicture(at("linear-gimp.png"));
  ASSERT_EQ(after.width, before.width);
  ASSERT_EQ(after.height, before.height);
  // Changes are counted separately: at least one inside proves that the filter did something, and
  // none outside proves that the round trip kept the rest.
  int changedInside = 0, changedOutside = 0;
  for (int y = 0; y < before.height; ++y)
    for (int x = 0; x < before.width; ++x)
      for (int plane = 0; plane < documentPlanes(before); ++plane) {
        // Two upper limits are enough because the selection starts at (0, 0).
        const bool inside = x < kLinearSelection.width && y < kLinearSelection.height;
        if (readDocumentSample(before, x, y, plane) != readDocumentSample(after, x, y, plane))
          ++(inside ? changedInside : changedOutside);
      }
  EXPECT_GT(changedInside, 0);
  EXPECT_EQ(changedOutside, 0);
}

// Quoted as the command line quotes it: a long value in at most 40 bytes.
TEST_F(GimpBridge, ABadAssignmentIsRefusedWithTheCommandLinesMessage) {
  const struct {
    const char* name;
    std::string value;
  } refusals[] = {{"misspelt", "glue=sparkly"}, {"long", "sun radius=" + std::string(kLongValueBytes, 'x')}};
  for (const auto& refusal : refusals) {
    int status = 0;
    std::string words =
        runCommand(quote(program.string()) + " apply " + quote(at("rgb8.png").string()) + " " +
                       quote(at("misspelt.png").string()) + " --set 'sun radius=40' --set " + quote(refusal.value),
                   status);
    ASSERT_NE(status, 0);
    words = words.substr(words.find("--set"));
    words.erase(words.find_last_not_of('\n') + 1);
    EXPECT_EQ(words.find(std::string(41, 'x')), std::string::npos) << refusal.name;
    EXPECT_THAT(reported(refusal.name),
                ::testing::EndsWith("Procedure execution of plug-in-corvantix-set failed: " + words));
  }
}

TEST_F(GimpBridge, AGroupOrALockedLayerIsRefusedInGimpsWordsAndLeftAsItWas) {
  EXPECT_THAT(reported("group"),
              ::testing::ContainsRegex("failed: Item 'Corvantix group' \\([0-9]+\\) cannot be modified because it "
                                       "is a group item$"));
  EXPECT_THAT(reported("locked"),
              ::testing::ContainsRegex("failed: Item 'Corvantix locked' \\([0-9]+\\) cannot be modified because "
                                       "its contents are locked$"));
  expectSamePicture(readPicture(at("locked-gimp.png")), readPicture(at("locked-before.png")), "locked");
}

TEST_F(GimpBridge, AnInteractiveRunWithoutADisplayFailsSayingSo) {
  EXPECT_THAT(reported("without-display"), ::testing::EndsWith("failed: Corvantix cannot open its dialog: there is "
                                                               "no display; call it with RUN-NONINTERACTIVE"));
  expectSamePicture(readPicture(at("without-display-gimp.png")), readPicture(at("rgb8.png")), "without display");
}

// A click on GIMP's window cannot hide the dialog behind it.
TEST_F(GimpBridge, TheDialogIsKeptAboveGimpsImageWindow) {
  const std::string window = reported("image", "window");
  ASSERT_NE(window, "(no report)") << log;
  std::ifstream file(at("transient-for.txt"));
  const std::string transientFor{std::istreambuf_iterator<char>(file), {}};
  const size_t hex = transientFor.find("0x");
  ASSERT_NE(hex, std::string::npos) << "the dialog names no window it stays above: " << transientFor;
  EXPECT_EQ(std::stoul(transientFor.substr(hex), nullptr, 16), std::stoul(window)) << transientFor;
}

// GIMP names a plug-in's undo step after its procedure's label, and after the program without
// one. GIMP's registry lists a procedure's blurb, help, author, copyright, date, then its label.
TEST_F(GimpBridge, TheProcedureForScriptsIsLabelledCorvantixForItsUndoStep) {
  std::ifstream file(at("profile") / "pluginrc");
  const std::string registry{std::istreambuf_iterator<char>(file), {}};
  const std::regex definition(
      R"re(\(proc-def "plug-in-corvantix-set" [0-9]+(\s+"(?:[^"\\]|\\.)*"){5}\s+"((?:[^"\\]|\\.)*)")re");
  std::smatch found;
  ASSERT_TRUE(std::regex_search(registry, found, definition)) << at("profile") / "pluginrc";
  EXPECT_EQ(found[2].str(), "Corvantix");
}

// What the procedure browser shows of each argument, as GIMP's registry keeps it.
std::string argumentDescription(const std::string& registry, const std::string& argument) {
  const std::regex definition("\\(proc-arg [0-9]+ \"" + argument + "\" \"((?:[^\"\\\\]|\\\\.)*)\"");
  std::smatch found;
  return std::regex_search(registry, found, definition) ? found[1].str() : "(no such argument)";
}

TEST_F(GimpBridge, TheProcedureBrowserGivesEachArgumentsRangeChoicesAndDefault) {
  std::ifstream file(at("profile") / "pluginrc");
  const std::string registry{std::istreambuf_iterator<char>(file), {}};
  EXPECT_THAT(argumentDescription(registry, "sun-radius"),
              ::testing::AllOf(::testing::HasSubstr("0 <= sun-radius <= 100"), ::testing::EndsWith("default 38")));
  EXPECT_THAT(argumentDescription(registry, "sun-red"), ::testing::HasSubstr("0 <= sun-red <= 255"));
  EXPECT_THAT(argumentDescription(registry, "flare-x"),
              ::testing::AllOf(::testing::HasSubstr("-1 <= flare-x <= 1"), ::testing::EndsWith("default -0.3")));
  EXPECT_THAT(argumentDescription(registry, "x-center"), ::testing::EndsWith("default 0.65"));
  EXPECT_THAT(argumentDescription(registry, "vortices"), ::testing::HasSubstr("1 or 0"));
  EXPECT_THAT(argumentDescription(registry, "glue"),
              ::testing::AllOf(::testing::HasSubstr("screen"), ::testing::HasSubstr("composite")));
  EXPECT_THAT(argumentDescription(registry, "sun-type"), ::testing::HasSubstr("eclipse"));
  const std::regex argument("\\(proc-arg [0-9]+ \"([^\"]*)\" \"((?:[^\"\\\\]|\\\\.)*)\"");
  int described = 0;
  for (auto found = std::sregex_iterator(registry.begin(), registry.end(), argument); found != std::sregex_iterator();
       ++found, ++described)
    EXPECT_THAT((*found)[2].str(), ::testing::Not(::testing::ContainsRegex("0000|9999|a whole number"))) << (*found)[1];
  EXPECT_GT(described, int(catalog.parameters.size()));
}

// GoogleTest calls SetUp once before the first test and TearDown once after the last, so a single
// GIMP session serves all of them.
class GimpSession : public ::testing::Environment {
 public:
  void SetUp() override { GimpBridge::startSession(); }
  void TearDown() override { GimpBridge::endSession(); }
};

}  // namespace

}  // namespace corvantix::hosts

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  int status = 0;
  corvantix::runCommand("command -v gimp", status);
  // The checks short-circuit, so the path is built only when the variable is set.
  if (status != 0 || !std::getenv("CORVANTIX_BIN") ||
      !std::filesystem::exists(std::filesystem::path(std::getenv("CORVANTIX_BIN")) / "corvantix-gimp")) {
    std::printf(
        "GIMP is not installed, so the GIMP bridge is not tested (scripts/bootstrap installs gimp and "
        "libgimp2.0-dev)\n");
    // Differs from the 0 and 1 that RUN_ALL_TESTS returns, so a caller can tell an untested bridge
    // from a passed or failed run.
    return 77;
  }
  ::testing::AddGlobalTestEnvironment(new corvantix::hosts::GimpSession);
  return RUN_ALL_TESTS();
}
