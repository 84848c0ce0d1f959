/*
 * Carries out the animate command: it checks the command line and opens the source and output,
 * loads the plug-in, then filters frame after frame. planAnimation comes first so that mistakes
 * show before the plug-in is loaded. runFrames is a pipeline of three stages: while frame 5 is
 * filtered on the calling thread, frame 6 is read and frame 4 written on other threads. Source and
 * output have no locks; what keeps them whole is that at most one read and one write run at a
 * time. A failed run returns before finishOutput, while an interrupted one still goes through it.
 */
#include "hosts/cli/AnimateRun.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <iostream>

#include "hosts/cli/AnimateOptions.h"
#include "hosts/cli/AnimateOutput.h"
#include "hosts/cli/AnimateSource.h"
#include "hosts/cli/CliOptions.h"
#include "hosts/cli/FilterSettings.h"
#include "hosts/cli/FloatLayer.h"
#include "hosts/cli/Interruption.h"
#include "hosts/cli/KeyframeFiles.h"
#include "hosts/cli/OutOfMemory.h"
#include "hosts/cli/PluginSession.h"
#include "hosts/cli/ProgressBar.h"
#include "hosts/engine/LightOverPicture.h"

namespace corvantix::hosts {

namespace {

namespace fs = std::filesystem;

// A canvas is drawn at --depth, else as deep as the output's format draws a new picture.
int16_t canvasDepth(const AnimateOptions& options, const AnimateOutput& output) {
  // Zero stands for no --depth. The animated PNG and the video then get an 8-bit canvas.
  if (options.depth) return options.depth;
  return output.kind == OutputKind::numbered ? naturalDepth(imageFileFormatFor(framePath(output, 0))) : 8;
}

int prepareOutput(const AnimateOutput& output) {
  if (output.kind != OutputKind::numbered) {
    const std::string problem = replacementProblem(output.target);
    return problem.empty() ? kExitSuccess : failWith(kExitFailed, problem);
  }
  const fs::path folder = fs::path(framePath(output, 0)).parent_path();
  std::error_code failure;
  // The error is not looked at here; the check below decides by whether the folder is there, which
  // also covers one that existed before. An empty parent means the current folder and needs
  // nothing.
  if (!folder.empty()) fs::create_directories(folder, failure);
  if (!folder.empty() && !fs::is_directory(folder, failure))
    return failWith(kExitFailed, folder.string() + ": cannot make the output folder");
  return kExitSuccess;
}

// Frames written among the pictures still to be read could take their names.
std::string folderClash(const AnimateSource& source, const AnimateOutput& output) {
  if (source.kind != SourceKind::folder || output.kind != OutputKind::numbered) return {};
  const fs::path folder = fs::path(framePath(output, 0)).parent_path();
  std::error_code failure;
  // Compares the folders themselves, not their spelling, so "clips" and "./clips/" count as the
  // same. An output folder that does not exist yet cannot clash, and the call then gives false.
  if (!fs::equivalent(folder.empty() ? fs::path(".") : folder, source.path, failure)) return {};
  return "the frames would be written into " + source.path +
         " among the pictures they are painted over; name another folder";
}

// Holds mostly references, to objects that runAnimate owns, so it must not outlive them. The
// reading and writing threads use source and output through it.
struct FrameRun {
  Engine& engine;
  const ParameterCatalog& catalog;
  const std::vector<Keyframe>& keyframes;
  Easing easing;
  AnimateSource& source;
  AnimateOutput& output;
  int32_t frames;
};

void showFrames(int32_t done, int32_t frames) {
  if (!progressBarWanted()) return;
  // The label counts from 1 and stops at the last frame: 0 done of 24 shows "frame 1/24", and 24
  // done still shows "frame 24/24".
  setProgressLabel("frame " + std::to_string(std::min(done + 1, frames)) + "/" + std::to_string(frames));
  showProgress(done, frames);
}

std::string failedRun(const Engine& engine, PiResult result, int32_t index) {
  // This index counts from 0, as the numbered pictures do, unlike the progress label.
  const std::string frame = "frame " + std::to_string(index) + ": ";
  if (result == kEngineRefused) return frame + "the filter cannot run on this picture: " + engine.refusal;
  if (result == kPiUserCancelled) return frame + "the filter was cancelled";
  return frame + "the filter failed with code " + std::to_string(result) + filterResultMeaning(result);
}

// One frame after another on this thread, the plug-in's; the next is read and the last written
// on threads of their own meanwhile. Returns the first failure, empty when none.
std::string runFrames(FrameRun& run) {
  Engine& engine = run.engine;
  engine.controls.playInfo = kPiPlayDontDisplay;
  // Lets the engine ask about an interruption while a frame is being filtered, not just between
  // frames.
  engine.controls.cancelRequested = interruptionRequested;
  engine.controls.progressObserver = nullptr;

  // Frame 0 is read ahead of the loop, so at the top of each pass "reading" holds the frame of
  // that index.
  std::future<SourceFrame> reading = std::async(std::launch::async, readSourceFrame, std::ref(run.source), 0);
  std::future<std::string> writing;
  std::string failure;
  // Waits for the write under way, if there is one, and keeps its error unless a failure is
  // already noted. The get() leaves the future invalid, so a second call does nothing.
  const auto endWriting = [&] {
    if (!writing.valid()) return;
    if (std::string error = writing.get(); !error.empty() && failure.empty()) failure = std::move(error);
  };
  for (int32_t index = 0; index < run.frames && failure.empty(); ++index) {
    showFrames(index, run.frames);
    // The wait for this read comes before the next is started, so two reads never share the
    // decoder's pipe or the mask.
    SourceFrame frame = reading.get();
    if (index + 1 < run.frames)
      reading = std::async(std::launch::async, readSourceFrame, std::ref(run.source), index + 1);
    // Tested before frame.error, so a read that went wrong during an interruption is not reported
    // as a failure.
    if (interruptionRequested()) break;
    if (!frame.error.empty()) {
      failure = frame.error;
      break;
    }
    // Asked for every frame, since the pictures of a folder can differ in depth and transparency.
    if (const std::string problem = outputHoldProblem(run.output, frame.document.depth, frame.document.transparency);
        !problem.empty()) {
      failure = run.output.target + ": " + problem;
      break;
    }
    engine.document = std::move(frame.document);
    // Each frame is what apply (over a picture) or render (over a canvas) makes of it.
    const bool canvas = run.source.kind == SourceKind::canvas;
    std::vector<uint8_t> unlit;
    const bool addLight = !canvas && lightReplacesPicture(engine.document);
    // The copy has to be taken before the filter runs, because the filter's result replaces these
    // pixels and addPictureUnderLight needs them afterwards.
    if (addLight) unlit = engine.document.pixels;
    // The values are worked out anew for each index, so this must come before the engine runs.
    setEngineDescriptor(engine, valuesAtFrame(run.catalog, run.keyframes, index, run.easing));
    PiResult result = engineRun(engine, false);
    if (result == kPiNoError && canvas && engine.document.depth == 32) result = makeFloatLayer(engine, run.catalog);
    if (result == kPiNoError && addLight) addPictureUnderLight(engine.document, unlit);
    // A frame during which an interruption came is dropped, even if the filter finished it; the
    // write of the frame before is still collected after the loop.
    if (interruptionRequested()) break;
    // The previous write must end before the next begins: the animated PNG and the video take
    // their frames in order. An error from it ends the loop at its condition.
    endWriting();
    if (result != kPiNoError) {
      failure = failedRun(engine, result, index);
      break;
    }
    // The document is moved out to the writer, so the engine holds no usable picture until the
    // next pass gives it one. The output goes by reference and must stay alive until the write
    // ends.
    writing = std::async(std::launch::async, writeFrame, std::ref(run.output), std::move(engine.document),
                         std::move(frame.details), index);
  }
  // Frames the filter finished are written even after a Ctrl-C.
  endWriting();
  // A read is left over only when the loop ended early. Its frame is thrown away, but the thread
  // still uses the source, so it has to end first.
  if (reading.valid()) reading.wait();
  // Reading the count is sound here because no write is running any more.
  showFrames(run.output.written, run.frames);
  endProgress();
  return failure;
}

int loadSettings(Engine& engine, const AnimateOptions& options, const AnimateSource& source,
                 std::vector<KeyframeSpec>& specs, ParameterCatalog& catalog, std::vector<Keyframe>& keyframes) {
  std::string error;
  Descriptor defaults;
  // The order matters: the catalog is built from the recorded defaults, and the keyframes are read
  // against the catalog.
  if (!recordSessionDefaults(engine, defaults, error)) return failWith(kExitFailed, error);
  catalog = buildCatalog(engine.plugin, defaults);
  // On a transparent canvas only "composite" makes the light a layer of its own, as in render.
  std::vector<std::string> over;
  if (source.kind == SourceKind::canvas) over.push_back("glue=composite");
  // The --set assignments follow the canvas's own, in the order they were given.
  over.insert(over.end(), options.assignments.begin(), options.assignments.end());
  return loadKeyframes(specs, catalog, catalog.defaults, over, keyframes);
}

// Everything the command line and the files say, checked before the plug-in is loaded.
int planAnimation(const AnimateOptions& options, AnimateOutput& output, AnimateSource& source,
                  std::vector<KeyframeSpec>& specs) {
  std::string error;
  output.compression = options.compression;
  output.framesPerSecond = options.framesPerSecond;
  // Planned before the source is opened, since canvasDepth asks the output for its kind and
  // format.
  if (!planOutput(options.out, options.video, options.videoOptions, output, error)) return failWith(kExitUsage, error);
  for (const std::string& keyframe : options.keyframes) specs.push_back(parseKeyframeSpec(keyframe));
  {
    const Activity reading("reading", options.over.empty() ? "the canvas" : options.over.c_str());
    if (!openSource(options.over, options.size, canvasDepth(options, output), options.maskPath, source, error))
      return failWith(options.size.empty() ? kExitFailed : kExitUsage, error);
  }
  if (const std::string problem = folderClash(source, output); !problem.empty()) return failWith(kExitUsage, problem);
  const int32_t clip = clipFrames(source);
  // For a folder of 48 pictures, no --frames gives 48, --frames 10 takes the first 10 and --frames
  // 60 is refused below. A still picture or a canvas has a clip of 0 and so needs --frames.
  output.frames = options.frames ? options.frames : clip;
  if (output.frames == 0) return failWith(kExitUsage, "--frames N is needed over a picture or a canvas");
  if (clip && output.frames > clip)
    return failWith(kExitUsage, options.over + ": the clip has " + std::to_string(clip) + " frames, not " +
                                    std::to_string(output.frames));
  // Keyframes can be placed only now that the number of frames is settled.
  if (!placeKeyframes(specs, output.frames, error)) return failWith(kExitUsage, error);
  for (const std::string& note : source.details.notes)
    std::fprintf(stderr, "corvantix: %s: %s\n", options.over.c_str(), note.c_str());
  // Last, so that a command line refused above leaves no new folder behind.
  return prepareOutput(output);
}

}  // namespace

int runAnimate(const std::vector<std::string>& arguments) {
  AnimateOptions options;
  std::string error;
  if (!parseAnimateOptions(arguments, options, error)) return failWith(kExitUsage, error + "\nTry 'corvantix --help'.");
  if (options.help) {
    std::cout << kCliHelp;
    return kExitSuccess;
  }
  AnimateOutput output;
  AnimateSource source;
  std::vector<KeyframeSpec> specs;
  if (const int code = planAnimation(options, output, source, specs); code != kExitSuccess) return code;
  catchInterruption();

  // Carries nothing but the plug-in's path, for locatePlugin.
  CliOptions pluginChoice;
  pluginChoice.pluginPath = options.pluginPath;
  Engine* engine = openPluginForSession(locatePlugin(pluginChoice), error);
  if (!engine) return failWith(kExitFailed, error);
  ParameterCatalog catalog;
  std::vector<Keyframe> keyframes;
  if (const int code = loadSettings(*engine, options, source, specs, catalog, keyframes); code != kExitSuccess)
    return code;

  FrameRun run{*engine, catalog, keyframes, options.easing, source, output, output.frames};
  // Times the frames alone, without the loading of the plug-in or the closing of the output.
  const auto start = std::chrono::steady_clock::now();
  const std::string failure = runFrames(run);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  // Returning here skips finishOutput, so an animated PNG or a video is not committed; numbered
  // pictures written before the failure stay.
  if (!failure.empty()) {
    output.written = 0;  // an animated PNG or a video that lacks frames is not put in place
    return failWith(kExitFailed, failure + (output.kind == OutputKind::numbered ? "" : "; nothing was written"));
  }
  // Comes before the interruption is looked at, so a cancelled animated PNG or video is still
  // closed and kept with the frames it has.
  if (const std::string problem = finishOutput(output); !problem.empty()) return failWith(kExitFailed, problem);
  if (interruptionRequested())
    return failWith(kExitCancelled, std::string("cancelled by ") + interruptionName() + "; " +
                                        std::to_string(output.written) + " of " + std::to_string(output.frames) +
                                        " frames written to " + output.target);
  // The lower bound keeps the division from meeting zero. 48 frames in 12 seconds print as 4.00.
  std::fprintf(stderr, "corvantix: %d frames written to %s, %.2f frames a second\n", output.written,
               output.target.c_str(), output.written / std::max(elapsed.count(), 1e-9));
  return kExitSuccess;
}

}  // namespace corvantix::hosts
