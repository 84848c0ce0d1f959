// corvantix animate as a user runs it: its frames against apply's pictures, its animated PNG and
// videos read back with ffprobe and ffmpeg, and Ctrl-C part-way.
#include <fcntl.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <thread>

#include "cli/CliFixture.h"
#include "hosts/imagefiles/ImageFiles.h"
#include "settings/SettingsDefaults.h"
#include "settings/SettingsFile.h"

namespace corvantix::hosts {
namespace {

using cli_test::Outcome;
using cli_test::quote;
using cli_test::slurp;
namespace fs = std::filesystem;

const std::string kTestFilter = CLI_TEST_FILTER_PATH;

// The shell's own lookup decides, with its output dropped. The tests ask only for ffprobe and take
// ffmpeg to be there with it.
bool installed(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// Polls every 5 milliseconds and gives up after 20 seconds. The condition is tested before the
// clock, so it is tried at least once, and the steady clock keeps changes of the system time out
// of the limit.
bool waitFor(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The tests build their inputs in work(), run the command there and compare the results with what
// apply or render makes of the same values. Raw frames, probe output and the ready file go to
// scratch, so that workFiles() shows only the inputs and what the command left.
class AnimateCommandTest : public cli_test::CliFixture {
 protected:
  // The samples follow from position, plane and seed, so equal arguments give equal pictures and
  // another seed shifts every sample. With x 5, y 3, plane 2 and seed 1 the sum is 185 + 33 + 106
  // + 29 = 353, stored as 97.
  void writePicture(const std::string& name, int32_t width, int32_t height, int seed) const {
    EngineDocument document = makeDocument(width, height, kPiModeRgb);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        for (int plane = 0; plane < 3; ++plane)
          writeDocumentSample(document, x, y, plane, (x * 37 + y * 11 + plane * 53 + seed * 29) % 256);
    std::string error;
    // Names may hold a folder, as "clip/shot-9.png" does, which has to exist before the file is
    // written.
    fs::create_directories((work() / name).parent_path());
    // A failed ASSERT leaves only this helper; the calling test runs on without the picture.
    ASSERT_TRUE(writeImageFile((work() / name).string(), document, error)) << error;
  }

  // A failure is recorded with the command's error text, but the test goes on and the outcome is
  // still returned.
  Outcome runOk(const std::string& arguments) const {
    Outcome outcome = run(withPlugin() + " " + arguments);
    EXPECT_EQ(outcome.code, 0) << arguments << "\n" << outcome.err;
    return outcome;
  }

  // The samples of a picture, as a reader gives them.
  std::vector<uint8_t> pixelsOf(const std::string& name) const {
    // Comparing samples instead of whole files leaves out differences in how a file is packed. The
    // width and height are not part of the result.
    EngineDocument document;
    std::string error;
    EXPECT_TRUE(readImageFile((work() / name).string(), document, error)) << error;
    return document.pixels;
  }

  // Frame `index` of a video or an animated PNG, decoded by ffmpeg.
  std::string decodedFrame(const std::string& name, int index, const char* pixelFormat) const {
    const fs::path raw = scratch / "frame.raw";
    // Frames count from 0. The backslash keeps ffmpeg from taking the comma as the end of the
    // filter, and the single quotes keep the shell away from both. The rawvideo format leaves
    // nothing but samples in the file, ready for a byte comparison.
    const std::string command = "ffmpeg -v error -y -i " + quote((work() / name).string()) + " -vf 'select=eq(n\\," +
                                std::to_string(index) + ")' -frames:v 1 -f rawvideo -pix_fmt " + pixelFormat + " " +
                                quote(raw.string());
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return slurp(raw);
  }

  // "frames WIDTHxHEIGHT codec" of the first video stream, counted by ffprobe.
  std::string probed(const std::string& name) const {
    const fs::path text = scratch / "probe.txt";
    // With -count_frames ffprobe decodes the stream and counts what it gets, so the number does
    // not rest on the file's header. The fields come in ffprobe's own order, not in the requested
    // one: codec, width, height, frames, as in "apng,40,24,6".
    const std::string command =
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=nb_read_frames,width,height,codec_name -of csv=p=0 " +
        quote((work() / name).string()) + " >" + quote(text.string());
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::string line = slurp(text);
    while (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }

  // Runs animate with the test filter waiting at frame 2 (its fourth run, after the defaults'),
  // presses Ctrl-C there and returns the exit code.
  int interruptedAtFrame2(const std::vector<std::string>& arguments) const {
    // A ready file from an earlier call would end the wait at once and send the signal too early,
    // so it is removed first.
    const fs::path ready = scratch / "ready";
    fs::remove(ready);
    // Filter runs are counted from the defaults probe on: no answer of an earlier probe is kept.
    fs::remove(fs::path(std::getenv("XDG_CACHE_HOME")) / "corvantix" / "probed-defaults");
    std::vector<std::string> command{"--plugin", kTestFilter, "animate"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // Run 1 answers the defaults probe and runs 2 and 3 filter frames 0 and 1, so the fourth run
    // is frame 2. The filter is told to wait there, which makes the moment of the signal the same
    // each time.
    const pid_t child =
        spawn(command, {"CLI_TEST_FILTER=wait", "CLI_TEST_FILTER_AT=4", "CLI_TEST_FILTER_READY=" + ready.string()});
    EXPECT_GT(child, 0);
    EXPECT_TRUE(waitFor([&] { return fs::exists(ready); })) << "frame 2 was never filtered";
    ::kill(child, SIGINT);
    int status = 0;
    // WNOHANG lets the wait run out if the command hangs. The child is then killed and waited for,
    // so no process outlives the test.
    if (!waitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; })) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      ADD_FAILURE() << "animate did not end after Ctrl-C";
    }
    // Only a regular exit has a code. A child ended by a signal gives -1, so an expected 130
    // proves that the command caught Ctrl-C and exited by itself.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// The first keyframe an assignment list, the last an action file; the middle frame's values are
// worked out here: numbers halfway, the glue and the seed of the first keyframe.
TEST_F(AnimateCommandTest, FramesEqualApplyWithTheKeyframesAndWithTheValuesBetweenThem) {
  writePicture("photo.png", 48, 30, 0);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the command reads it.
  std::ofstream(work() / "last.json") << R"({"event": "Tcvx", "parameters": [
    {"key": "0014", "type": "integer", "value": 50},
    {"key": "0001", "type": "integer", "value": 200},
    {"key": "0050", "type": "float", "value": 0.75},
    {"key": "0048", "type": "integer", "value": 9},
    {"key": "sgky", "type": "enumerated", "value": "normal"}]})";
  const std::string first = "sun radius=10;sun red=0;X center=0.25;random seed=5;glue=screen";
  // Neither keyframe names a frame, so they stand at the two ends, frames 0 and 4.
  runOk("animate " + quote(first) + " last.json --frames 5 --over photo.png out/f%02d.png");
  EXPECT_EQ(workFiles(), (std::vector<std::string>{"last.json", "out", "photo.png"}));

  std::string applied;
  for (const char* assignment : {"sun radius=10", "sun red=0", "X center=0.25", "random seed=5", "glue=screen"})
    applied += " --set " + quote(assignment);
  runOk("apply photo.png first.png" + applied);
  runOk("apply photo.png last.png --action last.json");
  // Frame 2 of 0 to 4 lies halfway: the radius is (10 + 50) / 2 = 30, red (0 + 200) / 2 = 100 and
  // the centre (0.25 + 0.75) / 2 = 0.5. The seed stays 5 and the glue stays screen, although the
  // last keyframe has other values for both.
  runOk(
      "apply photo.png middle.png --set 'sun radius=30' --set 'sun red=100' --set 'X center=0.5' "
      "--set 'random seed=5' --set glue=screen");
  // Whole files are compared here, so animate must also encode its pictures as apply does.
  EXPECT_EQ(slurp(work() / "out/f00.png"), slurp(work() / "first.png"));
  EXPECT_EQ(slurp(work() / "out/f04.png"), slurp(work() / "last.png"));
  EXPECT_EQ(slurp(work() / "out/f02.png"), slurp(work() / "middle.png"));
  // Without this check, a run that held the middle values over several frames could pass.
  EXPECT_NE(slurp(work() / "out/f01.png"), slurp(work() / "out/f02.png"));
  std::vector<std::string> frames;
  for (const auto& entry : fs::directory_iterator(work() / "out")) frames.push_back(entry.path().filename().string());
  // A directory iterator gives its entries in no set order, so they are sorted before the
  // comparison.
  std::sort(frames.begin(), frames.end());
  EXPECT_EQ(frames, (std::vector<std::string>{"f00.png", "f01.png", "f02.png", "f03.png", "f04.png"}));
}

// A keyframe of assignments starts from the settings file before it.
TEST_F(AnimateCommandTest, ASettingsFileIsAKeyframeAndTheNextStartsFromIt) {
  writePicture("photo.png", 40, 24, 0);
  SettingsRecord settings;
  loadDefaults(settings);
  // The record keeps a colour channel in the high byte, so the user's value 18 is shifted left by
  // 8.
  settings.sunRed = 18 << 8;
  settings.glue = 10;
  settings.spikeCount = 5;
  settings.sunRadius = 20;
  ASSERT_EQ(writeSettingsFile((work() / "warm.r4u").c_str(), LinkPolicy::follow, settings, nullptr), 0);
  // The file has no frame number and so stands at frame 0, while @3 puts the second keyframe on
  // the last of 4 frames.
  runOk("animate warm.r4u 'sun radius=60@3' --frames 4 --over photo.png out/%d.png");
  runOk("apply photo.png first.png --preset warm.r4u");
  // Only the radius is set on top of the preset. The frame can match only if red, glue and spike
  // count were carried over from the file's keyframe.
  runOk("apply photo.png last.png --preset warm.r4u --set 'sun radius=60'");
  EXPECT_EQ(slurp(work() / "out/0.png"), slurp(work() / "first.png"));
  EXPECT_EQ(slurp(work() / "out/3.png"), slurp(work() / "last.png"));
}

// The EXR run names no depth, so animate and render must settle on the same one by themselves; the
// TIFF run asks for 16 bits in both. No glue is given either, so a different default in one of the
// commands would show in the samples.
TEST_F(AnimateCommandTest, ACanvasGivesLayersAtTheOutputsDepthWithRendersGlue) {
  const std::string keys = "'sun radius=20' 'sun radius=40@3'";
  runOk("animate " + keys + " --frames 4 --size 40x24 exr/%d.exr");
  runOk("animate " + keys + " --frames 4 --size 40x24 --depth 16 deep/%d.tif");
  runOk("render 40x24 last.exr --set 'sun radius=40'");
  runOk("render 40x24 last16.tif --depth 16 --set 'sun radius=40'");
  EXPECT_EQ(pixelsOf("exr/3.exr"), pixelsOf("last.exr"));
  EXPECT_EQ(pixelsOf("deep/3.tif"), pixelsOf("last16.tif"));
}

// Sorted as text, shot-10 would come first; by number it comes last. The seeds make the three
// pictures differ, so frame 2 can equal shot-10 with a radius of 30 only if the numbers set the
// order.
TEST_F(AnimateCommandTest, AFolderOfPicturesIsTakenInTheOrderOfItsNumbers) {
  writePicture("clip/shot-9.png", 24, 16, 1);
  writePicture("clip/shot-10.png", 24, 16, 2);
  writePicture("clip/shot-8.png", 24, 16, 3);
  runOk("animate 'sun radius=10' 'sun radius=30' --over clip out/%d.png");
  runOk("apply clip/shot-10.png last.png --set 'sun radius=30'");
  EXPECT_EQ(slurp(work() / "out/2.png"), slurp(work() / "last.png"));
  // Without --frames the folder sets the length: three pictures give frames 0 to 2.
  EXPECT_FALSE(fs::exists(work() / "out/3.png"));
  // Writing into the source folder would mix the output with the input pictures. The missing 0.png
  // shows that the refusal comes before the first frame is written.
  const Outcome among = run(withPlugin() + " animate 'sun radius=10' 'sun radius=30' --over clip clip/%d.png");
  EXPECT_EQ(among.code, 2);
  EXPECT_NE(among.err.find("among the pictures they are painted over"), std::string::npos) << among.err;
  EXPECT_FALSE(fs::exists(work() / "clip/0.png"));
}

TEST_F(AnimateCommandTest, TheAnimatedPngHoldsEveryFrameAsApplyDrawsIt) {
  if (!installed("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
  writePicture("photo.png", 40, 24, 0);
  // The flare direction moves from (1, 0) to (0, 1) along with the radius. Only the two end frames
  // are compared, where the values are exactly those of the keyframes.
  runOk(
      "animate 'sun radius=10;flare X=1;flare Y=0' 'sun radius=40;flare X=0;flare Y=1' --frames 6 --fps 12 "
      "--over photo.png sun.png");
  EXPECT_EQ(probed("sun.png"), "apng,40,24,6");
  runOk("apply photo.png first.png --set 'sun radius=10' --set 'flare X=1' --set 'flare Y=0'");
  runOk("apply photo.png last.png --set 'sun radius=40' --set 'flare X=0' --set 'flare Y=1'");
  // decodedFrame returns a string and pixelsOf a vector, so one side is converted to make them
  // comparable.
  const auto asText = [](const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); };
  EXPECT_EQ(decodedFrame("sun.png", 0, "rgb24"), asText(pixelsOf("first.png")));
  EXPECT_EQ(decodedFrame("sun.png", 5, "rgb24"), asText(pixelsOf("last.png")));
  // ImageMagick, which knows no animation, shows the first frame.
  EXPECT_EQ(
      std::system(
          ("convert " + quote((work() / "sun.png").string()) + " " + quote((work() / "still.png").string())).c_str()),
      0);
  EXPECT_EQ(pixelsOf("still.png"), pixelsOf("first.png"));

  // 16-bit frames with alpha, over a 16-bit canvas.
  runOk("animate 'sun radius=10' 'sun radius=40' --frames 3 --size 40x24 --depth 16 deep.apng");
  EXPECT_EQ(probed("deep.apng"), "apng,40,24,3");
  runOk("render 40x24 deep.png --depth 16 --set 'sun radius=40'");
  // Both files go through ffmpeg into the same big-endian format, so byte order and alpha are laid
  // out alike on the two sides.
  EXPECT_EQ(decodedFrame("deep.apng", 2, "rgba64be"), decodedFrame("deep.png", 0, "rgba64be"));
}

TEST_F(AnimateCommandTest, AVideoIsWrittenThroughFfmpegWithItsOptions) {
  if (!installed("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
  // What follows the bare -- is meant for ffmpeg. The 4:2:0 format halves both colour dimensions,
  // which suits the even 48 × 32. The encoding is lossy, so only codec, size and frame count are
  // checked.
  runOk(
      "animate 'sun radius=10' 'sun radius=40' --frames 7 --size 48x32 --video sun.mp4 -- -c:v libx264 "
      "-pix_fmt yuv420p");
  EXPECT_EQ(probed("sun.mp4"), "h264,48,32,7");
  // The video stands alone in the folder: no single frames or temporary files are left beside it.
  EXPECT_EQ(workFiles(), std::vector<std::string>{"sun.mp4"});
}

// 30 frames decoded by ffmpeg, filtered and encoded again, losslessly, so the samples compare.
TEST_F(AnimateCommandTest, AClipOf30FramesGoesThroughFfmpegInAndOut) {
  if (!installed("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
  // The still picture is taken from the encoded clip, not from the test source, so apply starts
  // from the same decoded frame as animate.
  const std::string made = "cd " + quote(work().string()) +
                           " && ffmpeg -v error -f lavfi -i testsrc=size=32x24:rate=30 -frames:v 30 -c:v ffv1 "
                           "clip.mkv && ffmpeg -v error -i clip.mkv -frames:v 1 first.png";
  ASSERT_EQ(std::system(made.c_str()), 0);
  runOk("animate 'sun radius=10' 'sun radius=40' --over clip.mkv --video out.mkv -- -c:v ffv1");
  // With no --frames, the length of 30 comes from the clip.
  EXPECT_EQ(probed("out.mkv"), "ffv1,32,24,30");
  runOk("apply first.png applied.png --set 'sun radius=10'");
  const std::vector<uint8_t> applied = pixelsOf("applied.png");
  EXPECT_EQ(decodedFrame("out.mkv", 0, "rgb24"), std::string(applied.begin(), applied.end()));
  // Fewer frames than the clip holds are the first ones; more are refused.
  runOk("animate 'sun radius=10' 'sun radius=40' --over clip.mkv --frames 3 few/%d.png");
  EXPECT_TRUE(fs::exists(work() / "few/2.png"));
  EXPECT_FALSE(fs::exists(work() / "few/3.png"));
  const Outcome more =
      run(withPlugin() + " animate 'sun radius=10' 'sun radius=40' --over clip.mkv --frames 31 more.png");
  EXPECT_EQ(more.code, 2);
  EXPECT_NE(more.err.find("clip.mkv: the clip has 30 frames, not 31"), std::string::npos) << more.err;
}

TEST_F(AnimateCommandTest, CtrlCKeepsTheFramesWrittenAndNoPartOfTheNext) {
  writePicture("photo.png", 16, 10, 0);
  // 130 is the shell's usual code for an interrupted program: 128 plus 2, the number of SIGINT.
  EXPECT_EQ(
      interruptedAtFrame2({"sun radius=10", "sun radius=30", "--frames", "5", "--over", "photo.png", "out/%d.png"}),
      130);
  // The message counts finished frames, here 0 and 1, and names the output by its pattern, with %d
  // left as it was typed.
  EXPECT_NE(slurp(scratch / "err").find("cancelled by Ctrl-C; 2 of 5 frames written to out/%d.png"), std::string::npos)
      << slurp(scratch / "err");
  std::vector<std::string> frames;
  for (const auto& entry : fs::directory_iterator(work() / "out")) frames.push_back(entry.path().filename().string());
  std::sort(frames.begin(), frames.end());
  // The frame in progress must leave nothing behind, not even an incomplete 2.png.
  EXPECT_EQ(frames, (std::vector<std::string>{"0.png", "1.png"}));

  // The animated PNG ends after the frames written, its count made to agree.
  EXPECT_EQ(interruptedAtFrame2({"sun radius=10", "sun radius=30", "--frames", "5", "--over", "photo.png", "sun.png"}),
            130);
  EXPECT_EQ(workFiles(), (std::vector<std::string>{"out", "photo.png", "sun.png"}));
  // A plain return keeps the results of the checks already made, which need no ffprobe; a skip
  // would report the whole test as skipped.
  if (!installed("ffprobe")) return;
  // The file holds 2 frames although 5 were asked for, and ffprobe gets there by decoding them.
  EXPECT_EQ(probed("sun.png"), "apng,16,10,2");
  // A video too: ffmpeg is told the stream has ended and finishes its file.
  EXPECT_EQ(interruptedAtFrame2({"sun radius=10", "sun radius=30", "--frames", "5", "--over", "photo.png", "--video",
                                 "sun.mkv", "--", "-c:v", "ffv1"}),
            130);
  EXPECT_EQ(probed("sun.mkv"), "ffv1,16,10,2");
  EXPECT_EQ(workFiles(), (std::vector<std::string>{"out", "photo.png", "sun.mkv", "sun.png"}));
}

TEST_F(AnimateCommandTest, MistakesAreNamedBeforeAnyWork) {
  writePicture("photo.png", 8, 6, 0);
  struct Case {
    const char* arguments;
    int code;
    const char* message;
  };
  // In this table code 2 goes with mistakes in the command line, and code 1 with missing files and
  // with output formats that cannot hold the picture. Three frames are numbered 0 to 2, which is
  // why a keyframe at 7 is reported as past frame 2.
  const Case cases[] = {
      {"'sun radius=10' out.png --size 8x6 --frames 3", 2, "animate needs at least two keyframes"},
      {"'sun radius=10' 'sun radius=20' out.png --frames 3", 2, "either --over PICTURE|FOLDER|VIDEO or --size"},
      {"'sun radius=10' 'sun radius=20' out.png --over photo.png", 2, "--frames N is needed over a picture"},
      {"'sun radius=10' 'sun radius=20' out.gif --size 8x6 --frames 3", 2, "neither numbered pictures"},
      {"'sun radius=10' 'sun radius=20' f%d%d.png --size 8x6 --frames 3", 2, "a name takes one frame number"},
      {"'sun radius=10' 'sun radius=20' f%d.jpg --size 8x6 --frames 3", 1, "JPEG holds no transparency"},
      {"'sun radius=10' 'sun radius=20' out.png --size 8x6 --frames 3 --depth 32", 1, "not 32-bit float"},
      {"'sun radius=10' 'sun radius=20@7' out.png --size 8x6 --frames 3", 2, "past the last frame, 2"},
      {"'sun radius=10' 'sun size=20' out.png --size 8x6 --frames 3", 2, "no parameter \"sun size\""},
      {"'sun radius=10' warm out.png --size 8x6 --frames 3", 2, "keyframe warm: not a settings file"},
      {"'sun radius=10' missing.r4u out.png --size 8x6 --frames 3", 1, "missing.r4u"},
      {"'sun radius=10' 'sun radius=20' out.png --size 8x6 --frames 3 --ease fast", 2, "--ease takes linear, in"},
      {"'sun radius=10' 'sun radius=20' out.png --size 8x6 --frames 3 -- -c:v ffv1", 2, "go with --video"},
      {"'sun radius=10' 'sun radius=20' --size 8x6 --frames 3 --video out", 2, "container's extension"},
      {"'sun radius=10' 'sun radius=20' out.png --over nothing.png --frames 3", 1, "nothing.png: no such file"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = run(std::string("animate ") + c.arguments + " " + withPlugin());
    EXPECT_EQ(outcome.code, c.code) << c.arguments << "\n" << outcome.err;
    // Only a part of the message is looked for, so the wording around it may change.
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << c.arguments << "\n" << outcome.err;
    // The cases share one folder, so a file left by any of them would fail this check. The photo
    // must stay the only entry after each mistake.
    EXPECT_EQ(workFiles(), std::vector<std::string>{"photo.png"}) << c.arguments;
  }
}

}  // namespace
}  // namespace corvantix::hosts
