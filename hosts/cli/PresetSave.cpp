/*
 * Runs the filter over a picture and saves the settings it records, with a thumbnail of the
 * result, as a settings file. Cheap checks of the target and inputs come first, then the plug-in
 * is loaded, the descriptor built and the picture rendered. The engine carries the state between
 * the steps: after the run it holds both the recorded descriptor and the filtered picture. The
 * target changes only in the last step, the commit, so a failure or an interruption before it
 * leaves an existing file untouched.
 */
#include "hosts/cli/PresetSave.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "hosts/cli/BuildInfo.h"
#include "hosts/cli/FilterSettings.h"
#include "hosts/cli/Interruption.h"
#include "hosts/cli/OutOfMemory.h"
#include "hosts/cli/PendingFile.h"
#include "hosts/cli/PluginSession.h"
#include "hosts/cli/PresetValues.h"
#include "hosts/cli/ProgressBar.h"
#include "hosts/cli/ReadFiles.h"
#include "hosts/imagefiles/ImageFiles.h"
#include "hosts/parameters/ThrowawayCache.h"
#include "image/Thumbnail.h"
#include "settings/SettingsFile.h"
#include "settings/ThumbnailImage.h"

namespace corvantix::hosts {

namespace {

namespace fs = std::filesystem;

constexpr char kNothingWritten[] = "; nothing was written";

// Found from the running program's own location, not the working directory; the path is tidied as
// text, without looking at the disk.
std::string samplePicture() {
  std::error_code failure;
  const fs::path program = fs::read_symlink("/proc/self/exe", failure);
  return (program.parent_path() / kSampleFromProgram).lexically_normal().string();
}

// Catalogs and the dialog's Load find settings files by their extension (".r4u" alone is a
// hidden file's name without one).
bool namedAsSettingsFile(const std::string& path) {
  std::string extension = fs::path(path).extension().string();
  // Case does not matter: "Warm.R4U" passes. The parameter is unsigned char because std::tolower
  // is undefined for negative values, which bytes of a UTF-8 name can be as plain char.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return extension == ".r4u";
}

// Expects the picture already resolved, so that the sample picture is protected as well as one the
// user names. Options left empty are skipped.
std::string inputProblem(const CliOptions& options, const std::string& picture) {
  const struct {
    const std::string& path;
    const char* what;
  } inputs[] = {{options.presetPath, "the settings file it reads"},
                {options.actionPath, "the action file it reads"},
                {picture, "the picture of its thumbnail"}};
  for (const auto& input : inputs)
    if (!input.path.empty() && sameFile(options.savePath, input.path))
      return "--save " + options.savePath + ": it would replace " + input.what + ", " + input.path;
  return {};
}

// The preview's 8-bit copy, as the host hands it to the dialog: 16-bit samples as v x 2 / 257
// and floats clamped to 0..1 times 255, both rounded down; the colour planes only.
std::vector<uint8_t> planarCopy(const EngineDocument& document) {
  // Whole planes follow one another, so a sample's index is plane * planeSize + y * width + x;
  // makeThumbnail passes the same plane size on.
  const size_t planeSize = size_t(document.width) * size_t(document.height);
  std::vector<uint8_t> planes(planeSize * size_t(document.colourPlanes));
  for (int plane = 0; plane < document.colourPlanes; ++plane)
    for (int32_t y = 0; y < document.height; ++y)
      for (int32_t x = 0; x < document.width; ++x) {
        const double sample = readDocumentSample(document, x, y, plane);
        // Worked through for 16 bits: 32768 * 2 / 257 is 255 and 16384 * 2 / 257 is 127, in
        // integer division. The clamp keeps floats beyond 0..1 from leaving the range of uint8_t.
        const double value = document.depth == 8    ? sample
                             : document.depth == 16 ? double(int32_t(sample) * 2 / 257)
                                                    : std::clamp(sample, 0.0, 1.0) * 255.0;
        planes[size_t(plane) * planeSize + size_t(y) * size_t(document.width) + size_t(x)] = uint8_t(value);
      }
  return planes;
}

// The dialog's Save takes the largest centred square of what the preview shows; here the
// filtered picture itself stands for the preview.
bool makeThumbnail(const EngineDocument& filtered, ThumbnailPixels& pixels) {
  const std::vector<uint8_t> planes = planarCopy(filtered);
  const PlanarImage8 source{planes.data(), filtered.width, filtered.height, filtered.colourPlanes,
                            filtered.width * filtered.height};
  ImageBuffer thumbnail;
  initImageBuffer(thumbnail);
  // The steps stop at the first that fails, but the release below runs either way, so no path
  // leaves the function with the buffer still held.
  bool made = createImageBuffer(thumbnail, kThumbnailSize, kThumbnailSize, kPixelRGBA8) &&
              buildThumbnailFromImage(thumbnail, source) == kPiNoError && thumbnailPixelsOf(thumbnail, pixels);
  releaseImageBuffer(thumbnail);
  return made;
}

int cancelled() {
  return failWith(kExitCancelled, std::string("cancelled by ") + interruptionName() + kNothingWritten);
}

int renderPicture(Engine& engine, const std::string& picture, const Descriptor& descriptor) {
  std::string error;
  {
    const Activity reading("reading", picture.c_str());
    PictureDetails details;
    if (!readImageFile(picture, engine.document, error, {}, &details)) return failWith(kExitFailed, error);
    // Notes are only shown; they do not stop the run.
    for (const std::string& note : details.notes)
      std::fprintf(stderr, "corvantix: %s: %s\n", picture.c_str(), note.c_str());
  }
  const Activity running("running the filter");
  // Saving a preset is no run of the user's: their last settings stay as they are.
  const ThrowawayCache cache;
  if (!cache.ready()) return failWith(kExitFailed, cache.failure());
  // The descriptor and the controls must be in place before engineRun. The filter's stop request
  // is tied to the caught signal here, and without a progress bar there is no observer.
  setEngineDescriptor(engine, descriptor);
  engine.controls.playInfo = kPiPlayDontDisplay;
  engine.controls.cancelRequested = interruptionRequested;
  engine.controls.progressObserver = progressBarWanted() ? showProgress : nullptr;
  const PiResult result = engineRun(engine, false);
  endProgress();
  // The order decides which cause is named. An interrupted run may also return an error code, so
  // the interruption is asked about first; then comes memory, since a failed allocation may lie
  // behind the filter's own code or be hidden by a success.
  if (interruptionRequested()) return cancelled();
  if (memoryHasRunOut()) return reportOutOfMemory(kNothingWritten);
  if (result == kEngineRefused)
    return failWith(kExitFailed, picture + ": the filter cannot run on this picture: " + engine.refusal);
  if (result != kPiNoError)
    return failWith(kExitFailed, "the filter failed with code " + std::to_string(result) + filterResultMeaning(result) +
                                     kNothingWritten);
  return kExitSuccess;
}

// The bytes go through a std::string, which keeps zero bytes, and writeTextFile opens its file in
// binary mode, so they arrive unchanged.
int writeSettings(const std::string& path, const std::vector<uint8_t>& bytes) {
  const Activity writing("writing", path.c_str());
  const std::string content(bytes.begin(), bytes.end());
  const auto write = [&](const std::string& temporary, std::string& failure) {
    return writeTextFile(temporary, content, failure);
  };
  std::string error;
  PendingFile pending;
  if (!prepareFile(path, write, pending, error)) return failWith(kExitFailed, error);
  // The last point at which an interruption or a lack of memory still stops the save. Both returns
  // leave the temporary file to the destructor of `pending`.
  if (interruptionRequested()) return cancelled();
  if (memoryHasRunOut()) return reportOutOfMemory(kNothingWritten);
  if (!commitFile(pending, error)) return failWith(kExitFailed, error);
  return kExitSuccess;
}

}  // namespace

int savePreset(const CliOptions& options) {
  const std::string& target = options.savePath;
  const Activity command("saving", target.c_str());
  if (!namedAsSettingsFile(target))
    return failWith(kExitUsage, "--save " + target + ": a settings file's name ends in .r4u");
  const std::string picture = options.picturePath.empty() ? samplePicture() : options.picturePath;
  if (const std::string problem = inputProblem(options, picture); !problem.empty())
    return failWith(kExitUsage, problem);
  // prepareFile asks this again before writing; asking here spares the user a whole filter run
  // that could not be saved.
  if (const std::string problem = replacementProblem(target); !problem.empty()) return failWith(kExitFailed, problem);
  // Caught from here on, so that an interrupt is seen at the checks in renderPicture and
  // writeSettings, which clean up and return kExitCancelled.
  catchInterruption();

  std::string error;
  Engine* engine = openPluginForSession(locatePlugin(options), error);
  if (!engine) return failWith(kExitFailed, error);
  Descriptor defaults, descriptor;
  if (!recordSessionDefaults(*engine, defaults, error)) return failWith(kExitFailed, error);
  {
    const Activity preparing("preparing the filter's settings");
    if (const int code = buildDescriptor(options, buildCatalog(engine->plugin, defaults), descriptor);
        code != kExitSuccess)
      return code;
  }
  if (const int code = renderPicture(*engine, picture, descriptor); code != kExitSuccess) return code;

  // The values as the filter recorded them at the end of its run, as --record writes them.
  const std::optional<Descriptor> recorded = engineDescriptor(*engine);
  if (!recorded) return failWith(kExitFailed, "the filter recorded no settings" + std::string(kNothingWritten));
  SettingsRecord settings{};
  takePresetValues(*recorded, settings);
  ThumbnailPixels thumbnail{};
  {
    const Activity making("making the thumbnail of", target.c_str());
    // The document now holds the filter's output, not the picture as read, so this must follow
    // renderPicture.
    if (!makeThumbnail(engine->document, thumbnail))
      return failWith(kExitFailed, target + ": cannot make the thumbnail" + kNothingWritten);
  }
  return writeSettings(target, settingsFileBytes(settings, &thumbnail));
}

}  // namespace corvantix::hosts
