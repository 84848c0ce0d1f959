#include "hosts/cli/FilterRun.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <new>

#include "hosts/cli/ActionFile.h"
#include "hosts/cli/DefaultsProbe.h"
#include "hosts/cli/Interruption.h"
#include "hosts/cli/ParameterCatalog.h"
#include "hosts/cli/PendingFile.h"
#include "hosts/cli/PluginSession.h"
#include "hosts/cli/PresetValues.h"
#include "hosts/cli/ProgressBar.h"
#include "hosts/imagefiles/ImageFiles.h"

namespace corvantix::hosts {

namespace {

constexpr char kNothingWritten[] = "; nothing was written";
// The largest side the renderer draws correctly, the same the picture readers accept.
constexpr int32_t kLargestSide = int32_t(DocumentLimits{}.largestSide);

struct PictureSize {
  int32_t width = 0, height = 0;
};

bool parseSize(const std::string& text, PictureSize& size) {
  const size_t cross = text.find('x');
  if (cross == std::string::npos) return false;
  const char* end = text.data() + text.size();
  const auto width = std::from_chars(text.data(), text.data() + cross, size.width);
  const auto height = std::from_chars(text.data() + cross + 1, end, size.height);
  return width.ec == std::errc() && width.ptr == text.data() + cross && height.ec == std::errc() && height.ptr == end &&
         size.width > 0 && size.height > 0 && size.width <= kLargestSide && size.height <= kLargestSide;
}

// The descriptor handed to the filter: its defaults, then the preset, the action, render's
// glue and the --set values, each over the ones before. Returns an exit code.
int buildDescriptor(const CliOptions& options, const ParameterCatalog& catalog, Descriptor& descriptor) {
  descriptor = catalog.defaults;
  std::string error;
  if (!options.presetPath.empty()) {
    SettingsRecord settings;
    bool hasThumbnail = false;
    if (!readPreset(options.presetPath, settings, nullptr, hasThumbnail, error)) return failWith(kExitFailed, error);
    if (!putPresetValues(settings, catalog, descriptor, error))
      return failWith(kExitFailed, options.presetPath + ": " + error);
  }
  if (!options.actionPath.empty()) {
    const ActionReadResult read = readActionFile(options.actionPath, catalog, descriptor, error);
    if (read != ActionReadResult::read)
      return failWith(read == ActionReadResult::unreadable ? kExitFailed : kExitUsage, error);
  }
  // On a transparent picture only "composite" makes the light a layer of its own.
  if (options.command == "render") applyAssignment(catalog, "glue=composite", descriptor, error);
  for (const std::string& assignment : options.assignments)
    if (!applyAssignment(catalog, assignment, descriptor, error)) return failWith(kExitUsage, error);
  return kExitSuccess;
}

int readDocument(const CliOptions& options, EngineDocument& document) {
  std::string error;
  if (options.command == "render") {
    PictureSize size;
    parseSize(options.operands[0], size);
    try {
      document = makeDocument(size.width, size.height, kPiModeRgb, true);
    } catch (const std::bad_alloc&) {
      return failWith(kExitFailed, "not enough memory for a picture of " + options.operands[0] + " pixels");
    }
  } else if (!readImageFile(options.operands[0], document, error)) {
    return failWith(kExitFailed, error);
  }
  if (!options.maskPath.empty() &&
      !readMaskFile(options.maskPath, document.width, document.height, document.mask, error))
    return failWith(kExitFailed, error);
  return kExitSuccess;
}

std::string resultMeaning(PiResult result) {
  switch (result) {
    case kPiOutOfMemory: return " (out of memory)";
    case kPiBadParameters: return " (bad parameters)";
    case kPiRefusedReported:
    case kPiFailedReported: return " (reported above)";
  }
  return "";
}

// The exit code for the filter's result.
int judgeRun(const CliOptions& options, const Engine& engine, PiResult result) {
  if (interruptionRequested()) return failWith(kExitCancelled, std::string("cancelled by Ctrl-C") + kNothingWritten);
  if (result == kPiNoError) return kExitSuccess;
  if (result == kPiUserCancelled)
    return failWith(
        kExitCancelled,
        std::string(options.dialog ? "the dialog was not accepted" : "the filter was cancelled") + kNothingWritten);
  if (result == kEngineRefused)
    return failWith(kExitFailed, engine.plugin.path + ": the filter cannot run on this picture: " + engine.refusal);
  return failWith(kExitFailed,
                  "the filter failed with code " + std::to_string(result) + resultMeaning(result) + kNothingWritten);
}

PiResult runTimed(Engine& engine, const CliOptions& options) {
  engine.controls.playInfo = options.dialog ? kPiPlayDisplay : kPiPlayDontDisplay;
  engine.controls.cancelRequested = interruptionRequested;
  engine.controls.progressObserver = progressBarWanted() ? showProgress : nullptr;
  const auto start = std::chrono::steady_clock::now();
  const PiResult result = engineRun(engine, options.dialog);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  endProgress();
  if (options.timed) std::fprintf(stderr, "corvantix: filter time %.6f s\n", elapsed.count());
  return result;
}

// The picture, then the action file: both renamed into place only once both are written.
int writeOutputs(const CliOptions& options, const Engine& engine, const ParameterCatalog& catalog) {
  const std::string& outPath = options.operands[1];
  std::string error;
  PendingFile picture, action;
  const auto writePicture = [&](const std::string& path, std::string& failure) {
    return writeImageFile(path, engine.document, failure, options.compression);
  };
  if (!prepareFile(outPath, writePicture, picture, error)) return failWith(kExitFailed, error);
  if (!options.recordPath.empty()) {
    const std::string text = actionFileText(catalog, engineDescriptor(engine).value_or(Descriptor{}));
    const auto writeAction = [&](const std::string& path, std::string& failure) {
      return writeTextFile(path, text, failure);
    };
    if (!prepareFile(options.recordPath, writeAction, action, error)) {
      discardFile(picture);
      return failWith(kExitFailed, error);
    }
  }
  if (interruptionRequested()) {
    discardFile(picture);
    discardFile(action);
    return failWith(kExitCancelled, std::string("cancelled by Ctrl-C") + kNothingWritten);
  }
  if (!commitFile(picture, error)) {
    discardFile(action);
    return failWith(kExitFailed, error);
  }
  if (!options.recordPath.empty() && !commitFile(action, error)) return failWith(kExitFailed, error);
  return kExitSuccess;
}

}  // namespace

int runFilterCommand(const CliOptions& options) {
  const std::string& outPath = options.operands[1];
  PictureSize size;
  if (options.command == "render" && !parseSize(options.operands[0], size))
    return failWith(kExitUsage, "render: \"" + options.operands[0] +
                                    "\" is not a size such as 640x480, each side from 1 to " +
                                    std::to_string(kLargestSide));
  if (imageFileFormatFor(outPath) == ImageFileFormat::unknown)
    return failWith(kExitUsage, outPath + ": unknown picture format; use .png, .tif, .tiff, .exr, .jpg or .jpeg");
  catchInterruption();

  std::string error;
  Engine* engine = openPluginForSession(locatePlugin(options), error);
  if (!engine) return failWith(kExitFailed, error);

  Descriptor defaults;
  if (!options.lastSettings && !recordDefaults(*engine, defaults, error)) return failWith(kExitFailed, error);
  const ParameterCatalog catalog = buildCatalog(engine->plugin, defaults);
  Descriptor descriptor;
  if (!options.lastSettings)
    if (const int code = buildDescriptor(options, catalog, descriptor); code != kExitSuccess) return code;

  if (const int code = readDocument(options, engine->document); code != kExitSuccess) return code;
  if (options.lastSettings)
    clearEngineDescriptor(*engine);
  else
    setEngineDescriptor(*engine, descriptor);

  const PiResult result = runTimed(*engine, options);
  if (const int code = judgeRun(options, *engine, result); code != kExitSuccess) return code;
  return writeOutputs(options, *engine, catalog);
}

}  // namespace corvantix::hosts
