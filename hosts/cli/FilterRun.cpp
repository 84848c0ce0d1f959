/*
 * Carries one apply or render command from its options to the finished files. runFilterCommand
 * first refuses what can be judged without the plug-in, then opens the plug-in, builds the
 * settings, fills the engine's document, runs the filter over it in place and hands the result to
 * writeOutputs. Each step returns an exit code, and the first that is not success ends the
 * command. The engine's document is the state the steps share: readDocument fills it, runTimed
 * changes it, the light steps adjust it and writeOutputs saves it. Interruption and exhausted
 * memory are looked at after each run and again before the outputs are committed.
 */
#include "hosts/cli/FilterRun.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include <unistd.h>

#include "hosts/cli/DisplayCheck.h"
#include "hosts/cli/FilterSettings.h"
#include "hosts/cli/FloatLayer.h"
#include "hosts/cli/Interruption.h"
#include "hosts/cli/OutOfMemory.h"
#include "hosts/cli/PendingFile.h"
#include "hosts/cli/PluginSession.h"
#include "hosts/cli/ProgressBar.h"
#include "hosts/cli/ReadFiles.h"
#include "hosts/engine/LightOverPicture.h"
#include "hosts/imagefiles/ImageFiles.h"
#include "hosts/parameters/ActionFile.h"
#include "hosts/parameters/ParameterCatalog.h"

namespace corvantix::hosts {

namespace {

constexpr char kNothingWritten[] = "; nothing was written";
// The largest side the renderer draws correctly, the same the picture readers accept.
constexpr int32_t kLargestSide = int32_t(DocumentLimits{}.largestSide);

struct PictureSize {
  int32_t width = 0, height = 0;
};

// Neither output may replace a file the run reads, by any name or link: the record is written
// last, so over a picture of the run it would replace it with text. OUT may be IN, which is
// read whole before OUT is written.
std::string outputClashProblem(const CliOptions& options) {
  const bool rendering = options.command == "render";
  const std::string& outPath = options.operands[1];
  // The output is compared with the settings files but not with the input, so "apply a.png a.png"
  // passes here. The record is held against the output, the input and the settings files, so
  // adding "--record a.png" to that command is refused.
  const ReadFiles settings = identifyReadFiles(
      {{options.maskPath, "the mask"}, {options.presetPath, "the preset"}, {options.actionPath, "the action file"}});
  if (std::string problem = replacedReadFileProblem(settings, outPath, "the output", outPath); !problem.empty())
    return problem;
  if (options.recordPath.empty()) return {};
  const std::string label = "--record " + options.recordPath;
  if (sameFile(options.recordPath, outPath)) return label + ": the record would replace the output " + outPath;
  // For render the first operand is a size, not a file, so an empty name stands in its place.
  const ReadFiles input = identifyReadFiles({{rendering ? std::string() : options.operands[0], "the input picture"}});
  for (const ReadFiles* read : {&input, &settings})
    if (std::string problem = replacedReadFileProblem(*read, label, "the record", options.recordPath); !problem.empty())
      return problem;
  return {};
}

// What a render holds at its peak, in pictures (RGBA at its depth), while it is written: PNG and
// TIFF keep their compressed rows beside the picture. Measured, with a little to spare.
struct WritePeak {
  ImageFileFormat format;
  double pictures;
};
constexpr WritePeak kWritePeaks[] = {
    {ImageFileFormat::png, 2.1}, {ImageFileFormat::tiff, 2.1}, {ImageFileFormat::exr, 1.75}};
// The program and the plug-in themselves.
constexpr double kRunBaseBytes = 64.0 * (1 << 20);

// A render must fit in the machine's memory; found out before, not after minutes of swapping.
std::string renderMemoryProblem(const std::string& size, const PictureSize& picture, int16_t depth,
                                ImageFileFormat format) {
  const long pages = ::sysconf(_SC_PHYS_PAGES), pageBytes = ::sysconf(_SC_PAGE_SIZE);
  // sysconf gives -1 when it cannot tell; the check then raises no objection.
  if (pages <= 0 || pageBytes <= 0) return {};
  // A format without an entry in the table is reckoned as the first entry, 2.1 pictures.
  double peak = kWritePeaks[0].pictures;
  for (const WritePeak& known : kWritePeaks)
    if (known.format == format) peak = known.pictures;
  // The product is taken in double because large sides would overflow 32-bit integers. A
  // 10000x10000 EXR at 32 bits needs 10000 * 10000 * 4 channels * 4 bytes * 1.75 = 2.8 billion
  // bytes, about 2.7 GiB with the base added.
  const double needed = double(picture.width) * double(picture.height) * 4 * (depth / 8) * peak + kRunBaseBytes,
               held = double(pages) * double(pageBytes);
  if (needed < held) return {};
  char text[160];
  std::snprintf(text, sizeof text,
                "render %s: the run needs %.1f GiB of memory, more than the %.1f GiB of this machine", size.c_str(),
                needed / double(1 << 30), held / double(1 << 30));
  return text;
}

// Only a TIFF's first page is filtered, so writing it over its file would lose the others.
int checkPages(const CliOptions& options) {
  if (options.command != "apply") return kExitSuccess;
  const std::string& input = options.operands[0];
  const int32_t pages = imageFilePageCount(input);
  if (pages <= 1) return kExitSuccess;
  const std::string held = input + ": a TIFF of " + std::to_string(pages) + " pages";
  // Overwriting the input ends the command; with another output the run goes on after a note on
  // standard error.
  if (sameFile(input, options.operands[1]))
    return failWith(kExitUsage, held + "; only the first is filtered, so it cannot be written over itself");
  std::fprintf(stderr, "corvantix: %s: only the first is used\n", held.c_str());
  return kExitSuccess;
}

// Both numbers must fill their side of the "x" exactly: "640x480" gives 640 and 480, while "640x",
// "640x480px" and " 640x480" fail. A number too large for 32 bits fails through its error code. On
// false, size may already hold one of the sides.
bool parseSize(const std::string& text, PictureSize& size) {
  const size_t cross = text.find('x');
  if (cross == std::string::npos) return false;
  const char* end = text.data() + text.size();
  const auto width = std::from_chars(text.data(), text.data() + cross, size.width);
  const auto height = std::from_chars(text.data() + cross + 1, end, size.height);
  return width.ec == std::errc() && width.ptr == text.data() + cross && height.ec == std::errc() && height.ptr == end &&
         size.width > 0 && size.height > 0 && size.width <= kLargestSide && size.height <= kLargestSide;
}

// What --depth asks, else what OUT's format draws a new picture at.
int16_t renderDepth(const CliOptions& options) {
  // A depth of 0 means that none was asked for.
  return options.depth ? options.depth : naturalDepth(imageFileFormatFor(options.operands[1]));
}

// Any depth other than 16 or 32 is taken as 8 bits per channel.
int16_t rgbModeOf(int16_t depth) { return depth == 32 ? kPiModeRgb96 : depth == 16 ? kPiModeRgb48 : kPiModeRgb; }

int readDocument(const CliOptions& options, EngineDocument& document, PictureDetails& details) {
  std::string error;
  if (options.command == "render") {
    const Activity making("making a picture of", options.operands[0].c_str());
    PictureSize size;
    // The result needs no test here, because runFilterCommand has already refused a size that does
    // not parse.
    parseSize(options.operands[0], size);
    document = makeDocument(size.width, size.height, rgbModeOf(renderDepth(options)), true);
  } else {
    const Activity reading("reading", options.operands[0].c_str());
    if (!readImageFile(options.operands[0], document, error, {}, &details)) return failWith(kExitFailed, error);
    for (const std::string& note : details.notes)
      std::fprintf(stderr, "corvantix: %s: %s\n", options.operands[0].c_str(), note.c_str());
  }
  if (!options.maskPath.empty()) {
    const Activity reading("reading", options.maskPath.c_str());
    // The mask comes after the picture, because it is read against the width and height the
    // document has by now.
    if (!readMaskFile(options.maskPath, document.width, document.height, document.mask, error))
      return failWith(kExitFailed, error);
  }
  return kExitSuccess;
}

int cancelled() {
  return failWith(kExitCancelled, std::string("cancelled by ") + interruptionName() + kNothingWritten);
}

// The exit code for the filter's result. Once memory has run out the run is not trusted,
// whatever code the filter gave.
int judgeRun(const CliOptions& options, const Engine& engine, PiResult result) {
  // An interruption outranks every result, success included, since the filter may have stopped
  // halfway or returned before it noticed. Memory comes next, except when the user cancelled: that
  // exit code stands.
  if (interruptionRequested()) return cancelled();
  if (memoryHasRunOut() && result != kPiUserCancelled) return reportOutOfMemory(kNothingWritten);
  if (result == kPiNoError) return kExitSuccess;
  if (result == kPiUserCancelled)
    return failWith(
        kExitCancelled,
        std::string(options.dialog ? "the dialog was not accepted" : "the filter was cancelled") + kNothingWritten);
  // A refusal comes from the engine with a text of its own, so it is reported by that text and not
  // by a number.
  if (result == kEngineRefused)
    return failWith(kExitFailed, engine.plugin.path + ": the filter cannot run on this picture: " + engine.refusal);
  return failWith(kExitFailed, "the filter failed with code " + std::to_string(result) + filterResultMeaning(result) +
                                   kNothingWritten);
}

PiResult runTimed(Engine& engine, const CliOptions& options) {
  const Activity running("running the filter");
  engine.controls.playInfo = options.dialog ? kPiPlayDisplay : kPiPlayDontDisplay;
  // The filter's cancel question is answered by the same request that judgeRun reads afterwards.
  engine.controls.cancelRequested = interruptionRequested;
  engine.controls.progressObserver = progressBarWanted() ? showProgress : nullptr;
  const auto start = std::chrono::steady_clock::now();
  const PiResult result = engineRun(engine, options.dialog);
  // Noting it here lets judgeRun report this result in the same way as memory that ran out
  // elsewhere.
  if (result == kPiOutOfMemory) noteMemoryRanOut();
  // The time is taken before the progress bar is ended, so closing the bar is not counted.
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  endProgress();
  if (options.timed) std::fprintf(stderr, "corvantix: filter time %.6f s\n", elapsed.count());
  return result;
}

// The picture, then the action file: both renamed into place only once both are written; what
// is not committed goes with its PendingFile. An interruption stops the picture's writer
// between rows.
int writeOutputs(const CliOptions& options, const Engine& engine, const ParameterCatalog& catalog,
                 const PictureDetails& details) {
  const std::string& outPath = options.operands[1];
  std::string error;
  PendingFile picture, action;
  // The origin, 16-bit samples and metadata come from the picture that was read; for render,
  // details was never filled and holds its initial values. The samples and metadata are passed by
  // address, so details must outlive the writing.
  const WriteOptions writeOptions{.format = imageFileFormatFor(outPath),
                                  .compression = options.compression,
                                  .originX = details.originX,
                                  .originY = details.originY,
                                  .cancelled = interruptionRequested,
                                  .fileSamples16 = &details.fileSamples16,
                                  .metadata = &details.metadata,
                                  .jpegQuality = options.jpegQuality};
  // Writes to the path prepareFile hands it, which lets the picture be completed before outPath is
  // touched.
  const auto writePicture = [&](const std::string& path, std::string& failure) {
    return writeImageFile(path, engine.document, failure, writeOptions);
  };
  const Activity writing("writing", outPath.c_str());
  if (!prepareFile(outPath, writePicture, picture, error))
    return interruptionRequested() ? cancelled() : failWith(kExitFailed, error);
  if (!options.recordPath.empty()) {
    const Activity recording("writing", options.recordPath.c_str());
    // When the engine has no descriptor, the text is made from an empty one.
    const std::string text = actionFileText(catalog, engineDescriptor(engine).value_or(Descriptor{}));
    const auto writeAction = [&](const std::string& path, std::string& failure) {
      return writeTextFile(path, text, failure);
    };
    if (!prepareFile(options.recordPath, writeAction, action, error)) return failWith(kExitFailed, error);
  }
  // The last point at which the run can still be dropped with both targets untouched; from the
  // first commit on, an interruption is no longer looked at.
  if (interruptionRequested()) return cancelled();
  if (memoryHasRunOut()) return reportOutOfMemory(kNothingWritten);
  if (!commitFile(picture, error)) return failWith(kExitFailed, error);
  if (!options.recordPath.empty() && !commitFile(action, error)) return failWith(kExitFailed, error);
  return kExitSuccess;
}

}  // namespace

int runFilterCommand(const CliOptions& options) {
  const std::string& outPath = options.operands[1];
  const bool rendering = options.command == "render";
  const Activity command(rendering ? "rendering" : "applying the filter to",
                         (rendering ? outPath : options.operands[0]).c_str());
  PictureSize size;
  // For apply the size stays 0x0, so the later uses of it are guarded by rendering.
  if (rendering && !parseSize(options.operands[0], size))
    return failWith(kExitUsage, "render: \"" + options.operands[0] +
                                    "\" is not a size such as 640x480, each side from 1 to " +
                                    std::to_string(kLargestSide));
  const ImageFileFormat format = imageFileFormatFor(outPath);
  // ".png" alone is a hidden file's name without an extension.
  if (format == ImageFileFormat::unknown || std::filesystem::path(outPath).extension().empty())
    return failWith(kExitUsage, outPath + ": unknown picture format; use .png, .tif, .tiff, .exr, .jpg or .jpeg");
  // A render always has transparency.
  if (const std::string problem = rendering ? formatHoldProblem(format, renderDepth(options), true) : "";
      !problem.empty())
    return failWith(kExitUsage, outPath + ": " + problem);
  // Both format checks are made here for render alone, whose depth and size are known from the
  // options. For apply they depend on the file, so they are repeated once the document is read.
  if (const std::string problem = rendering ? formatSizeProblem(format, size.width, size.height) : ""; !problem.empty())
    return failWith(kExitUsage, outPath + ": " + problem);
  if (const std::string problem = outputClashProblem(options); !problem.empty()) return failWith(kExitUsage, problem);
  if (const int code = checkPages(options); code != kExitSuccess) return code;
  // Both targets are tested before the filter runs, so a place that cannot be written costs no
  // filter time. An empty name is a record that was not asked for.
  for (const std::string& target : {outPath, options.recordPath})
    if (const std::string problem = target.empty() ? "" : replacementProblem(target); !problem.empty())
      return failWith(kExitFailed, problem);
  if (const std::string problem =
          rendering ? renderMemoryProblem(options.operands[0], size, renderDepth(options), format) : "";
      !problem.empty())
    return failWith(kExitFailed, problem);
  if (const std::string missing = options.dialog ? missingDisplay() : ""; !missing.empty())
    return failWith(kExitCancelled, "the dialog cannot open: there is no display (" + missing + ")" + kNothingWritten);
  // From here on a signal becomes a request, which the filter, judgeRun and writeOutputs look at,
  // and no longer ends the program at once.
  catchInterruption();

  std::string error;
  Engine* engine = openPluginForSession(locatePlugin(options), error);
  if (!engine) return failWith(kExitFailed, error);

  Descriptor defaults;
  // With --last no defaults are recorded, so the catalog is built from an empty descriptor and no
  // settings are assembled.
  if (!options.lastSettings && !recordSessionDefaults(*engine, defaults, error)) return failWith(kExitFailed, error);
  ParameterCatalog catalog;
  Descriptor descriptor;
  {
    // The block ends this activity before the document is read under its own.
    const Activity preparing("preparing the filter's settings");
    catalog = buildCatalog(engine->plugin, defaults);
    if (!options.lastSettings)
      if (const int code = buildDescriptor(options, catalog, descriptor); code != kExitSuccess) return code;
  }

  PictureDetails details;
  if (const int code = readDocument(options, engine->document, details); code != kExitSuccess) return code;
  // Also covers render, for which it repeats the earlier test on the document as actually made.
  if (const std::string problem = formatHoldProblem(format, engine->document.depth, engine->document.transparency);
      !problem.empty())
    return failWith(kExitUsage, outPath + ": " + problem);
  if (const std::string problem = formatSizeProblem(format, engine->document.width, engine->document.height);
      !problem.empty())
    return failWith(kExitUsage, outPath + ": " + problem);
  if (options.lastSettings) {
    warnWhenNoLastSettings(options);
    // With no descriptor handed over, the filter is left to choose its own values, and nothing
    // from the options overrides them.
    clearEngineDescriptor(*engine);
  } else {
    const Activity preparing("preparing the filter's settings");
    setEngineDescriptor(*engine, descriptor);
  }

  std::vector<uint8_t> picture;
  const bool addLight = !rendering && !options.lightOnly && lightReplacesPicture(engine->document);
  if (addLight) {
    const Activity keeping("keeping the picture of", options.operands[0].c_str());
    // The filter works in the document itself, so the picture must be copied before the run;
    // afterwards its pixels are gone.
    picture = engine->document.pixels;
  }
  const PiResult result = runTimed(*engine, options);
  if (const int code = judgeRun(options, *engine, result); code != kExitSuccess) return code;
  // Comes after the run was judged, so the picture is never combined with the result of a failed
  // or cancelled run.
  if (addLight) addPictureUnderLight(engine->document, picture);
  // The layer needs a second run of the filter, which can be interrupted or fail like the first
  // and is judged by the same rules. The catalog supplies settings if the first run recorded none.
  if (rendering && engine->document.depth == 32)
    if (const int code = judgeRun(options, *engine, makeFloatLayer(*engine, catalog)); code != kExitSuccess)
      return code;
  return writeOutputs(options, *engine, catalog, details);
}

}  // namespace corvantix::hosts
