/*
 * Runs one filter with the same settings over many pictures, each result going to an output
 * folder. runBatch first plans every output name, then opens the plug-in and builds the settings,
 * and only then makes the folder, so a failure before that point creates none. runPictures is a
 * pipeline of three stages: while the filter runs on one picture on the calling thread, the next
 * is read and the one before is written on other threads. The engine and the report are used on
 * the calling thread; the helper threads hand pictures and error texts back through futures.
 */
#include "hosts/cli/BatchRun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <map>
#include <new>

#include "hosts/cli/DepthReduction.h"
#include "hosts/cli/FilterSettings.h"
#include "hosts/cli/Interruption.h"
#include "hosts/cli/OutOfMemory.h"
#include "hosts/cli/PendingFile.h"
#include "hosts/cli/PluginSession.h"
#include "hosts/cli/ProgressBar.h"
#include "hosts/cli/ReadFiles.h"
#include "hosts/engine/LightOverPicture.h"
#include "hosts/imagefiles/ImageFiles.h"

namespace corvantix::hosts {

namespace {

namespace fs = std::filesystem;

struct BatchPicture {
  std::string input;  // as given
  std::string output;
};

// JPEG holds 8 bits a sample; asking for it asks for deeper pictures to be brought down.
bool reducedForOutput(const std::string& output, const EngineDocument& document) {
  return imageFileFormatFor(output) == ImageFileFormat::jpeg && document.depth > 8;
}

// Why the picture's result cannot be written at all; empty when it can.
std::string unwritable(const BatchPicture& picture, const EngineDocument& document) {
  // Judged at the depth that will be written: a 16-bit picture bound for a .jpg is tested as 8
  // bits.
  const int16_t depth = reducedForOutput(picture.output, document) ? 8 : document.depth;
  const std::string problem = formatHoldProblem(imageFileFormatFor(picture.output), depth, document.transparency);
  return problem.empty() ? problem : picture.input + ": cannot be written as " + picture.output + ": " + problem;
}

std::string clashMessage(const std::string& first, const std::string& second, const std::string& output) {
  return first + " and " + second + " would both be written to " + output;
}

// Each input's place in the output folder. False and a message when two would be written under
// one name, an input lies in the output folder, where a later batch would take the outputs for
// inputs, or an output would replace a file the batch reads.
bool planOutputs(const CliOptions& options, std::vector<BatchPicture>& pictures, std::string& error) {
  std::vector<NamedFile> read = {
      {options.maskPath, "the mask"}, {options.presetPath, "the preset"}, {options.actionPath, "the action file"}};
  for (const std::string& input : options.operands) read.push_back({input, "the input picture"});
  const ReadFiles readFiles = identifyReadFiles(read);
  std::map<std::string, std::string> inputFor;  // by output
  for (const std::string& input : options.operands) {
    const fs::path path(input);
    // Without --format the input keeps its own extension. With jpg, a/photo.tif becomes photo.jpg
    // in the output folder; stem drops only the last extension.
    const std::string extension = options.outFormat.empty() ? path.extension().string() : "." + options.outFormat;
    const std::string output = (fs::path(options.outDir) / (path.stem().string() + extension)).string();
    if (imageFileFormatFor(output) == ImageFileFormat::unknown) {
      error = input + ": not a picture name to write under; name a format with --format png|tif|exr|jpg";
      return false;
    }
    // The map finds an earlier input with the same output: a/photo.png and b/photo.png both give
    // photo.png, and emplace hands back the first.
    if (const auto [place, added] = inputFor.emplace(output, input); !added) {
      error = clashMessage(place->second, input, output);
      return false;
    }
    std::error_code failure;
    // Compares the folders themselves, not their spelling; a bare file name counts as lying in the
    // current folder. When the output folder does not exist yet, equivalent reports a failure and
    // gives false, which fits, as no input can be in it.
    if (fs::equivalent(path.has_parent_path() ? path.parent_path() : fs::path("."), options.outDir, failure)) {
      error = "the output folder " + options.outDir + " holds the input " + input;
      return false;
    }
    if (std::string problem = replacedReadFileProblem(readFiles, output, "the output", output); !problem.empty()) {
      error = std::move(problem);
      return false;
    }
    pictures.push_back({input, output});
  }
  return true;
}

struct ReadPicture {
  EngineDocument document;
  PictureDetails details;
  std::string error;  // empty when read
};

// Runs beside the filter, so it touches nothing of the engine.
ReadPicture readPicture(const std::string& input, const std::string& maskPath) {
  ReadPicture read;
  try {
    // The mask is read anew for each picture because it is asked for at that picture's width and
    // height, known only once the picture has been read.
    if (readImageFile(input, read.document, read.error, {}, &read.details) && !maskPath.empty())
      readMaskFile(maskPath, read.document.width, read.document.height, read.document.mask, read.error);
  } catch (const std::bad_alloc&) {
    read.error = input + ": out of memory";
  }
  return read;
}

// Runs beside the filter. Empty when written; the picture appears whole or not at all.
std::string writePicture(const std::string& output, EngineDocument document, const PictureDetails& details,
                         ImageCompression compression, int32_t jpegQuality) {
  std::string error;
  PendingFile pending;
  const WriteOptions options{.format = imageFileFormatFor(output),
                             .compression = compression,
                             .originX = details.originX,
                             .originY = details.originY,
                             .fileSamples16 = &details.fileSamples16,
                             .metadata = &details.metadata,
                             .jpegQuality = jpegQuality};
  const auto write = [&](const std::string& path, std::string& failure) {
    return writeImageFile(path, document, failure, options);
  };
  try {
    // Inside the try because the reduction allocates; an exception let out here would be thrown
    // again by writing.get() in runPictures.
    if (reducedForOutput(output, document)) document = reducedTo8Bits(document);
    // Once memory has run out anywhere, no result is trusted enough to be put in place.
    if (prepareFile(output, write, pending, error)) {
      if (memoryHasRunOut())
        error = output + ": out of memory";
      else
        commitFile(pending, error);
    }
  } catch (const std::bad_alloc&) {
    error = output + ": out of memory";
  }
  return error;
}

std::string failedRun(const Engine& engine, PiResult result) {
  if (result == kEngineRefused) return "the filter cannot run on this picture: " + engine.refusal;
  if (result == kPiUserCancelled) return "the filter was cancelled";
  return "the filter failed with code " + std::to_string(result) + filterResultMeaning(result);
}

// With lastSettings the descriptor passed in is ignored and the engine's is cleared. The clock
// covers engineRun alone, not reading, writing or adding the light.
PiResult runFilter(Engine& engine, const CliOptions& options, const Descriptor& descriptor) {
  if (options.lastSettings)
    clearEngineDescriptor(engine);
  else
    setEngineDescriptor(engine, descriptor);
  const auto start = std::chrono::steady_clock::now();
  const PiResult result = engineRun(engine, false);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  endProgress();
  if (options.timed) std::fprintf(stderr, "corvantix: filter time %.6f s\n", elapsed.count());
  return result;
}

class BatchReport {
 public:
  BatchReport(const std::vector<BatchPicture>& pictures, const std::string& folder)
      : pictures_(pictures), folder_(folder) {}

  // "3/120 photo.png": on a terminal beside the progress bar, and kept as a line once the
  // picture is done; elsewhere as a line at once.
  void starting(size_t index) {
    label_ = std::to_string(index + 1) + "/" + std::to_string(pictures_.size()) + " " + pictures_[index].input;
    if (progressBarWanted())
      setProgressLabel(label_);
    else
      line(label_);
  }
  void finished() {
    if (progressBarWanted()) line(label_);
  }
  void failed(size_t index, const std::string& reason) {
    line(reason);
    failed_.push_back(index);
  }
  void written() { ++written_; }
  void note(const std::string& text) { line(text); }
  void reducing() {
    if (reductionTold_) return;
    reductionTold_ = true;
    line("JPEG holds 8 bits a sample: deeper pictures are written reduced to 8 bits");
  }
  void cancelled(size_t index) {
    line(std::string("cancelled by ") + interruptionName() + "; " + pictures_[index].input +
         " and the pictures after it were not written");
  }

  // Memory running out ends the batch with the one message that says so; the pictures written
  // before stay.
  int outOfMemory() const {
    // Built in a fixed buffer instead of a std::string, which might need memory that has just run
    // out.
    static char written[64];
    std::snprintf(written, sizeof written, "; %d of %zu pictures were written", written_, pictures_.size());
    return reportOutOfMemory(written);
  }

  int summary() {
    std::string text =
        std::to_string(written_) + " of " + std::to_string(pictures_.size()) + " pictures written to " + folder_;
    // Failures can arrive out of order: with picture 0 still being written, picture 1 may fail to
    // be read and is noted first, before endWriting learns that 0 failed.
    std::sort(failed_.begin(), failed_.end());
    const char* separator = "; failed: ";
    for (const size_t index : failed_) {
      text += separator + pictures_[index].input;
      separator = ", ";
    }
    line(text);
    return failed_.empty() ? kExitSuccess : kExitFailed;
  }

 private:
  static void line(const std::string& text) { std::fprintf(stderr, "corvantix: %s\n", text.c_str()); }

  const std::vector<BatchPicture>& pictures_;
  const std::string& folder_;
  std::string label_;
  std::vector<size_t> failed_;
  int written_ = 0;
  bool reductionTold_ = false;
};

// One picture after another on this thread, the plug-in's; the next is read and the last
// written on threads of their own meanwhile. Returns the exit code.
int runPictures(Engine& engine, const CliOptions& options, const Descriptor& descriptor,
                const std::vector<BatchPicture>& pictures) {
  BatchReport report(pictures, options.outDir);
  engine.controls.playInfo = kPiPlayDontDisplay;
  engine.controls.cancelRequested = interruptionRequested;
  engine.controls.progressObserver = progressBarWanted() ? showProgress : nullptr;

  // Needs at least one picture. A future from std::async waits for its thread when destroyed, so
  // after an early break a read under way still ends before the function returns.
  std::future<ReadPicture> reading =
      std::async(std::launch::async, readPicture, pictures.front().input, options.maskPath);
  std::future<std::string> writing;
  size_t writingIndex = 0;
  // Collects the last write, if there is one. get leaves the future invalid, so a second call does
  // nothing. When memory has run out the error is not listed, as outOfMemory gives the one
  // message.
  const auto endWriting = [&] {
    if (!writing.valid()) return;
    if (const std::string error = writing.get(); error.empty())
      report.written();
    else if (!memoryHasRunOut())
      report.failed(writingIndex, error);
  };

  for (size_t index = 0; index < pictures.size(); ++index) {
    report.starting(index);
    ReadPicture picture = reading.get();
    if (memoryHasRunOut()) break;
    // Started before any check that can skip this picture: the next turn calls reading.get(),
    // which needs a valid future.
    if (index + 1 < pictures.size())
      reading = std::async(std::launch::async, readPicture, pictures[index + 1].input, options.maskPath);
    if (interruptionRequested()) {
      report.cancelled(index);
      break;
    }
    if (!picture.error.empty()) {
      report.finished();
      report.failed(index, picture.error);
      continue;
    }
    const std::string& output = pictures[index].output;
    // Size and format are checked before the filter, so that no run is spent on a result that
    // could not be written.
    if (const std::string problem =
            formatSizeProblem(imageFileFormatFor(output), picture.document.width, picture.document.height);
        !problem.empty()) {
      report.finished();
      std::string message = output + ": ";
      report.failed(index, message += problem);
      continue;
    }
    for (const std::string& note : picture.details.notes) report.note(pictures[index].input + ": " + note);
    if (const std::string problem = unwritable(pictures[index], picture.document); !problem.empty()) {
      report.finished();
      report.failed(index, problem);
      continue;
    }
    if (reducedForOutput(pictures[index].output, picture.document)) report.reducing();
    const Activity filtering("running the filter on", pictures[index].input.c_str());
    engine.document = std::move(picture.document);
    std::vector<uint8_t> unlit;
    // The pixels are copied before the run, since the filter works on engine.document itself and
    // addPictureUnderLight needs the picture as it was. With lightOnly no copy is made and the
    // filter's result is left as it is.
    const bool addLight = !options.lightOnly && lightReplacesPicture(engine.document);
    if (addLight) unlit = engine.document.pixels;
    const PiResult result = runFilter(engine, options, descriptor);
    // Recorded so that the batch ends with the memory message instead of listing this picture as
    // failed and going on.
    if (result == kPiOutOfMemory) noteMemoryRanOut();
    if (memoryHasRunOut()) break;
    if (addLight && result == kPiNoError) addPictureUnderLight(engine.document, unlit);
    report.finished();
    // Asked before the result is looked at, so a run cut short by Ctrl-C counts as cancelled, not
    // failed. A write still under way belongs to an earlier picture and is collected after the
    // loop.
    if (interruptionRequested()) {
      report.cancelled(index);
      break;
    }
    // Must come before writingIndex and writing change: it waits for the earlier picture and books
    // its outcome under the old index. It also keeps writes to one at a time.
    endWriting();
    if (result != kPiNoError) {
      report.failed(index, pictures[index].input + ": " + failedRun(engine, result));
      continue;
    }
    writingIndex = index;
    // Document and details are moved into the writing thread's own arguments, so the engine is
    // free for the next picture.
    writing = std::async(std::launch::async, writePicture, pictures[index].output, std::move(engine.document),
                         std::move(picture.details), options.compression, options.jpegQuality);
  }
  // Pictures the filter finished are written even after a Ctrl-C.
  endWriting();
  if (memoryHasRunOut()) return report.outOfMemory();
  const int code = report.summary();
  // A Ctrl-C outranks the summary's code, even when every picture was written.
  return interruptionRequested() ? kExitCancelled : code;
}

}  // namespace

int runBatch(const CliOptions& options) {
  std::vector<BatchPicture> pictures;
  std::string error;
  // Every name is settled before the plug-in is opened, so one clash stops the whole batch.
  if (!planOutputs(options, pictures, error)) return failWith(kExitUsage, error + "; nothing was done");
  catchInterruption();

  Engine* engine = openPluginForSession(locatePlugin(options), error);
  if (!engine) return failWith(kExitFailed, error);
  Descriptor defaults, descriptor;
  if (!options.lastSettings) {
    if (!recordSessionDefaults(*engine, defaults, error)) return failWith(kExitFailed, error);
    if (const int code = buildDescriptor(options, buildCatalog(engine->plugin, defaults), descriptor);
        code != kExitSuccess)
      return code;
  }

  std::error_code failure;
  fs::create_directories(options.outDir, failure);
  // This test decides, not the result of create_directories, so a folder that was there already is
  // fine.
  if (!fs::is_directory(options.outDir, failure))
    return failWith(kExitFailed, options.outDir + ": cannot make the output folder");
  warnWhenNoLastSettings(options);
  return runPictures(*engine, options, descriptor, pictures);
}

}  // namespace corvantix::hosts
