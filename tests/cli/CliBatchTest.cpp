// apply IN... --out-dir DIR: many pictures in one run, each equal to its own apply; failures
// named and passed over, collisions refused up front, Ctrl-C leaving only whole pictures.
#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "hosts/imagefiles/ImageFiles.h"
#include "tests/cli/CliFixture.h"

// Writes small patterned pictures into a work folder, runs the command line on them and judges the
// run by its exit code, its error text and the files left behind. Two kinds of check recur:
// comparing batch files with single runs of the same settings, and using a test filter steered
// through environment variables that logs picture sizes, fails on a chosen run or waits. Because
// that filter inverts samples, expected pixels can be computed here from the inputs. The interrupt
// test starts the program in the background instead and waits for signs of progress before sending
// the signal.
extern char** environ;

namespace corvantix::hosts {

namespace {

using namespace cli_test;

const std::string kTestFilter = CLI_TEST_FILTER_PATH;

// The name may hold a folder, and its extension is what picks the file format, since the writer is
// handed nothing else to choose by.
struct PictureKind {
  const char* name;
  int16_t imageMode;
  bool transparency;
};

class CliBatchTest : public CliFixture {
 protected:
  // Comes without a leading space, so callers put one before it.
  std::string withTestFilter() const { return "--plugin " + quote(kTestFilter); }

  // Samples that differ from pixel to pixel and plane to plane, in the document's own scale.
  static EngineDocument pattern(int32_t width, int32_t height, int16_t imageMode, bool transparency) {
    EngineDocument document = makeDocument(width, height, imageMode, transparency);
    // The sample value that stands for full intensity: 255 at 8 bits, 32768 at 16 bits, and 1 for
    // float pictures.
    const double fullScale = document.depth == 8 ? 255 : document.depth == 16 ? 32768 : 1;
    // The remainder runs from 0 to 96, so dividing by 96 covers the whole scale, both ends
    // included. For x=2, y=1, plane=1 the sum is 74+11+53=138, the remainder 41, and the sample
    // 41/96 of full scale. A step of one in x, y or plane always changes the remainder, so a
    // shifted or swapped picture shows up.
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        for (int plane = 0; plane < documentPlanes(document); ++plane)
          writeDocumentSample(document, x, y, plane, fullScale * ((x * 37 + y * 11 + plane * 53) % 97) / 96.0);
    return document;
  }

  void writePicture(const std::string& name, const EngineDocument& document) const {
    std::string error;
    fs::create_directories((work() / name).parent_path());
    // A failed ASSERT leaves just this helper, not the test that called it; the test is marked as
    // failed but runs on.
    ASSERT_TRUE(writeImageFile((work() / name).string(), document, error)) << error;
  }

  EngineDocument readPicture(const std::string& name) const {
    EngineDocument document;
    std::string error;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // After a failed read the caller still gets a document, whose contents then mean nothing.
    EXPECT_TRUE(readImageFile((work() / name).string(), document, error)) << error;
    return document;
  }

  // The single apply a batch's picture must equal.
  Outcome applyAlone(const std::string& input, const std::string& output, const std::string& settings) const {
    // The settings are joined on directly, so they must be empty or begin with a space.
    return run("apply " + input + " " + output + settings);
  }

  std::vector<std::string> filesIn(const std::string& folder) const {
    std::vector<std::string> names;
    // Lists one level and includes subfolders by name. A folder that does not exist makes the
    // iterator throw, which fails the test.
    for (const auto& entry : fs::directory_iterator(work() / folder)) names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting lets callers compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  // The inverting test filter's output for an 8-bit picture written by writePicture.
  void expectInverted(const std::string& output, const EngineDocument& input) const {
    const EngineDocument inverted = readPicture(output);
    ASSERT_EQ(inverted.width, input.width) << output;
    ASSERT_EQ(inverted.height, input.height) << output;
    // Compares the three colour planes and no transparency, so the input must be an RGB picture.
    // The size checks above come first so that no sample is read outside the output.
    for (int32_t y = 0; y < input.height; ++y)
      for (int32_t x = 0; x < input.width; ++x)
        for (int plane = 0; plane < 3; ++plane)
          ASSERT_EQ(readDocumentSample(inverted, x, y, plane), 255 - readDocumentSample(input, x, y, plane))
              << output << " " << x << "," << y;
  }
};

// Tests the condition at once and then about every 5 ms, giving up after 20 seconds. It is not
// called again once it has returned true, which matters for conditions that use something up, such
// as reaping a child or reading an event.
bool waitFor(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST_F(CliBatchTest, EveryGoodPictureEqualsItsOwnApplyAndTheDamagedOneIsNamed) {
  // The base names must all differ, because the batch drops the folders: more/other.png ends up as
  // out/other.png.
  const PictureKind kinds[] = {
      {"rgb8.png", kPiModeRgb, false},         {"grey8.png", kPiModeGrayScale, false}, {"rgba8.png", kPiModeRgb, true},
      {"rgb16.png", kPiModeRgb48, false},      {"greya16.png", kPiModeGray16, true},   {"rgb8.tif", kPiModeRgb, false},
      {"rgba16.tif", kPiModeRgb48, true},      {"rgb32.exr", kPiModeRgb96, false},     {"rgb8.jpg", kPiModeRgb, false},
      {"grey8.jpeg", kPiModeGrayScale, false}, {"more/other.png", kPiModeRgb, false},
  };
  std::string inputs;
  for (const PictureKind& kind : kinds) {
    writePicture(kind.name, pattern(40, 28, kind.imageMode, kind.transparency));
    inputs += std::string(" ") + kind.name;
    // Placed after the second picture, so the damaged file is number 3 of 12 and good pictures
    // follow it.
    if (&kind == &kinds[1]) inputs += " damaged.tif";
  }
  // Half of a real TIFF keeps a valid beginning but lacks the rest of its data. The loop above
  // must already have written rgb8.tif.
  const std::string whole = slurp(work() / "rgb8.tif");
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // program runs.
  std::ofstream(work() / "damaged.tif", std::ios::binary) << whole.substr(0, whole.size() / 2);
  const std::string settings = " --set glue=screen --set 'sun radius=30' " + withPlugin();

  const Outcome batch = run("apply" + inputs + " --out-dir out" + settings);
  EXPECT_EQ(batch.code, 1) << batch.err;
  // Searching for both lines as one string also proves that the error directly follows the
  // progress line of its own picture.
  EXPECT_NE(batch.err.find("corvantix: 3/12 damaged.tif\ncorvantix: damaged.tif: "), std::string::npos) << batch.err;
  EXPECT_NE(batch.err.find("corvantix: 12/12 more/other.png\n"), std::string::npos) << batch.err;
  EXPECT_TRUE(batch.err.ends_with("corvantix: 11 of 12 pictures written to out; failed: damaged.tif\n")) << batch.err;

  std::vector<std::string> expectedNames;
  for (const PictureKind& kind : kinds) {
    const std::string name = fs::path(kind.name).filename().string();
    expectedNames.push_back(name);
    // The single results go to the work folder under a prefix, so they neither overwrite inputs
    // nor appear in the listing of out.
    const Outcome single = applyAlone(kind.name, "single-" + name, settings);
    ASSERT_EQ(single.code, 0) << single.err;
    EXPECT_EQ(slurp(work() / "out" / name), slurp(work() / ("single-" + name))) << name;
  }
  std::sort(expectedNames.begin(), expectedNames.end());
  EXPECT_EQ(filesIn("out"), expectedNames);  // no temporary file stays behind

  // --format: every picture in one format; JPEG brings deeper pictures down to 8 bits, and one
  // that it cannot hold at all fails alone.
  const Outcome converted = run("apply rgb32.exr rgb8.jpg rgba16.tif --out-dir jpegs --format jpg" + settings);
  EXPECT_EQ(converted.code, 1);
  EXPECT_NE(converted.err.find("corvantix: 3/3 rgba16.tif\ncorvantix: rgba16.tif: cannot be written as "
                               "jpegs/rgba16.jpg: JPEG holds no transparency"),
            std::string::npos)
      << converted.err;
  EXPECT_NE(converted.err.find("2 of 3 pictures written to jpegs; failed: rgba16.tif"), std::string::npos)
      << converted.err;
  EXPECT_EQ(filesIn("jpegs"), (std::vector<std::string>{"rgb32.jpg", "rgb8.jpg"}));
  // Uses the single result made in the loop above from the same input and settings, where the
  // format was already JPEG.
  EXPECT_EQ(slurp(work() / "jpegs" / "rgb8.jpg"), slurp(work() / "single-rgb8.jpg"));
  const Outcome asTiff = run("apply rgb32.exr rgb16.png rgb8.jpg --out-dir tiffs --format tif" + settings);
  ASSERT_EQ(asTiff.code, 0) << asTiff.err;
  for (const char* input : {"rgb32.exr", "rgb16.png", "rgb8.jpg"}) {
    const std::string name = fs::path(input).stem().string() + ".tif";
    // For rgb8.jpg this replaces the single-rgb8.tif made earlier from rgb8.tif, so that earlier
    // file can no longer be compared after this point.
    ASSERT_EQ(applyAlone(input, "single-" + name, settings).code, 0);
    EXPECT_EQ(slurp(work() / "tiffs" / name), slurp(work() / ("single-" + name))) << name;
  }
}

// Each sample of the inverted 16-bit or float picture, rounded to 8 bits, is what the JPEG
// writer gets: the batch's file equals that picture written as JPEG.
TEST_F(CliBatchTest, ABatchToJpegWritesDeeperPicturesAt8BitsAndRefusesTransparencyBeforeFiltering) {
  // Each picture has its own size, so the filter's log tells which ones were run.
  const EngineDocument deep = pattern(9, 5, kPiModeRgb48, false), grey = pattern(7, 4, kPiModeGray16, false),
                       flat = pattern(6, 5, kPiModeRgb96, false);
  writePicture("deep.tif", deep);
  writePicture("grey.png", grey);
  writePicture("flat.exr", flat);
  writePicture("clear.png", pattern(8, 3, kPiModeRgb48, true));
  const fs::path log = scratch / "log";
  const Outcome outcome =
      // --light-only: the float picture's result is the test filter's inversion alone.
      run("apply deep.tif clear.png grey.png flat.exr --out-dir web --format jpg --light-only " + withTestFilter(),
          "CLI_TEST_FILTER_LOG=" + quote(log.string()));
  EXPECT_EQ(outcome.code, 1) << outcome.err;
  const std::string told = "corvantix: JPEG holds 8 bits a sample: deeper pictures are written reduced to 8 bits\n";
  // If the notice is missing, first + 1 wraps round to 0 and the second search finds nothing
  // either, so just the first check fails.
  const size_t first = outcome.err.find(told);
  EXPECT_NE(first, std::string::npos) << outcome.err;
  EXPECT_EQ(outcome.err.find(told, first + 1), std::string::npos) << "said once: " << outcome.err;
  EXPECT_NE(outcome.err.find("corvantix: clear.png: cannot be written as web/clear.jpg: JPEG holds no transparency"),
            std::string::npos)
      << outcome.err;
  EXPECT_TRUE(outcome.err.ends_with("corvantix: 3 of 4 pictures written to web; failed: clear.png\n")) << outcome.err;
  // The leading 1x1 is the defaults run; the 8x3 of clear.png must not appear.
  EXPECT_EQ(slurp(log), "1x1\n9x5\n7x4\n6x5\n") << "the transparent picture is never filtered";

  for (const auto& [input, output] : {std::pair{&deep, "deep.jpg"}, {&grey, "grey.jpg"}, {&flat, "flat.jpg"}}) {
    const EngineDocument& picture = *input;
    EngineDocument expected =
        makeDocument(picture.width, picture.height, picture.colourPlanes == 1 ? kPiModeGrayScale : kPiModeRgb);
    const double fullScale = picture.depth == 16 ? 32768 : 1;
    for (int32_t y = 0; y < picture.height; ++y)
      for (int32_t x = 0; x < picture.width; ++x)
        for (int plane = 0; plane < picture.colourPlanes; ++plane) {
          // Inverts on a scale of 0 to 1 and then rounds to 8 bits: a 16-bit sample of 8192 gives
          // 1 - 0.25 = 0.75, then 191.25, stored as 191.
          const double inverted = 1 - readDocumentSample(picture, x, y, plane) / fullScale;
          writeDocumentSample(expected, x, y, plane, std::round(std::clamp(inverted, 0.0, 1.0) * 255));
        }
    // The expected picture goes through JPEG as well, so the loss of that format falls on both
    // sides of the comparison.
    writePicture(std::string("expected-") + output, expected);
    // The pixels, as decoded: the batch's file also carries what the input said of itself.
    EXPECT_EQ(readPicture("web/" + std::string(output)).pixels, readPicture(std::string("expected-") + output).pixels)
        << output;
  }
}

TEST_F(CliBatchTest, ClashingOutputsAndBadOptionsAreRefusedBeforeAnyWork) {
  for (const char* name : {"a.png", "b.tif", "one/a.png", "two/a.png", "out/c.png"})
    writePicture(name, pattern(3, 2, kPiModeRgb, false));
  writePicture("two/a.tif", pattern(3, 2, kPiModeRgb, false));
  std::ofstream(work() / "notes.txt") << "not a picture";
  struct Case {
    const char* arguments;
    const char* message;
  };
  // Clashes are judged by the final output name: with --format tif, one/a.png and two/a.tif both
  // become new/a.tif. The folder spelled ./one/../one/ must still be recognised as the one holding
  // the input.
  const Case cases[] = {
      {"apply one/a.png two/a.png --out-dir new", "one/a.png and two/a.png would both be written to new/a.png"},
      {"apply a.png a.png --out-dir new", "a.png and a.png would both be written to new/a.png"},
      {"apply one/a.png two/a.tif --out-dir new --format tif", "would both be written to new/a.tif"},
      {"apply a.png out/c.png --out-dir out", "the output folder out holds the input out/c.png"},
      {"apply a.png --out-dir .", "the output folder . holds the input a.png"},
      {"apply one/a.png --out-dir ./one/../one/", "holds the input one/a.png"},
      {"apply a.png notes.txt --out-dir new", "notes.txt: not a picture name to write under"},
      {"apply --out-dir new", "apply --out-dir needs at least one picture IN"},
      {"apply a.png b.png --format png", "--format goes with --out-dir"},
      {"apply a.png --out-dir new --format gif", "--format gif: not png, tif, exr or jpg"},
      {"apply a.png --out-dir new --format=", "--format needs png, tif, exr or jpg"},
      {"apply a.png --out-dir new --record r.json", "--record does not go with --out-dir"},
      {"apply a.png --out-dir new --dialog", "--dialog does not go with --out-dir"},
      {"apply a.png --out-dir new --last --set glue=screen", "--last gives the filter no parameters"},
      {"render 4x4 --out-dir new", "--out-dir is not an option of render"},
  };
  // All the cases share one log, so its absence after the loop shows that the filter ran in none
  // of them.
  const fs::path log = scratch / "log";
  for (const Case& c : cases) {
    const Outcome outcome =
        run(std::string(c.arguments) + " " + withTestFilter(), "CLI_TEST_FILTER_LOG=" + quote(log.string()));
    // A refused command line exits with 2, unlike the 1 of a batch in which a picture failed.
    EXPECT_EQ(outcome.code, 2) << c.arguments;
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << c.arguments << ": " << outcome.err;
  }
  EXPECT_FALSE(fs::exists(log)) << "the filter ran";
  EXPECT_FALSE(fs::exists(work() / "new"));
  // The folder already held this input, so the check is that nothing was added to it.
  EXPECT_EQ(filesIn("out"), std::vector<std::string>{"c.png"});
}

TEST_F(CliBatchTest, OneSessionAndOneDefaultsRunServeTheBatchWhichGoesOnPastAFailingPicture) {
  // Widths 4, 5 and 6 identify a, b and c in the log.
  const EngineDocument a = pattern(4, 3, kPiModeRgb, false), c = pattern(6, 3, kPiModeRgb, false);
  writePicture("a.png", a);
  writePicture("b.png", pattern(5, 3, kPiModeRgb, false));
  writePicture("c.png", c);
  const fs::path log = scratch / "log";
  // The third run since the plug-in was loaded fails: the defaults run, a, then b.
  const Outcome outcome = run("apply a.png b.png missing.png c.png --out-dir out " + withTestFilter(),
                              "CLI_TEST_FILTER=fail CLI_TEST_FILTER_AT=3 CLI_TEST_FILTER_LOG=" + quote(log.string()));
  EXPECT_EQ(outcome.code, 1);
  // One 1x1 line means the defaults ran once for the whole batch. The failing b is logged, and
  // missing.png never reaches the filter.
  EXPECT_EQ(slurp(log), "1x1\n4x3\n5x3\n6x3\n");
  EXPECT_NE(outcome.err.find("corvantix: 2/4 b.png\ncorvantix: b.png: the filter failed with code 3"),
            std::string::npos)
      << outcome.err;
  EXPECT_NE(outcome.err.find("corvantix: 3/4 missing.png\ncorvantix: missing.png: cannot open"), std::string::npos)
      << outcome.err;
  EXPECT_TRUE(outcome.err.ends_with("corvantix: 2 of 4 pictures written to out; failed: b.png, missing.png\n"))
      << outcome.err;
  EXPECT_EQ(filesIn("out"), (std::vector<std::string>{"a.png", "c.png"}));
  expectInverted("out/a.png", a);
  expectInverted("out/c.png", c);

  // One selection for every picture: where it does not fit, that picture fails alone.
  writePicture("mask.png", makeDocument(4, 3, kPiModeGrayScale));
  // The 4 x 3 mask fits a.png and not c.png, which is 6 x 3.
  const Outcome masked = run("apply a.png c.png --out-dir masked --mask mask.png " + withTestFilter());
  EXPECT_EQ(masked.code, 1);
  EXPECT_NE(masked.err.find("corvantix: mask.png: the mask is 4 x 3 but the image is 6 x 3"), std::string::npos)
      << masked.err;
  EXPECT_EQ(filesIn("masked"), std::vector<std::string>{"a.png"});
  EXPECT_EQ(slurp(work() / "masked" / "a.png"), slurp(work() / "a.png"));  // nothing selected, nothing changed

  // On a terminal each picture stands beside the progress bar, and stays as a line when done.
  const std::string command = "cd " + quote(work().string()) + " && " + quote(program.string()) +
                              " apply a.png c.png --out-dir shown " + withTestFilter();
  // script runs the command on a pseudo-terminal: -q drops its own messages, -e passes on the exit
  // code, and /dev/null discards the recording. Error output therefore arrives in shown.out, with
  // each newline turned into \r\n.
  const Outcome shown = run("-qec " + quote(command) + " /dev/null", "", "/usr/bin/script");
  ASSERT_EQ(shown.code, 0) << shown.err;
  // In the third part, \r\033[K goes back to the start of the line and erases it, so the finished
  // bar gives way to the bare name.
  for (const char* part : {"\rcorvantix: 1/2 a.png [", "\rcorvantix: 2/2 c.png [####",
                           "] 100%\r\033[Kcorvantix: 2/2 c.png\r\n", "corvantix: 2 of 2 pictures written to shown\r\n"})
    EXPECT_NE(shown.out.find(part), std::string::npos) << part << " in " << shown.out;
}

// Memory running out in the filter ends the batch with the one message that says so, last; the
// picture before may be written, whole, and no picture after it is.
TEST_F(CliBatchTest, MemoryRunningOutEndsTheBatchWithItsMessage) {
  const EngineDocument a = pattern(4, 3, kPiModeRgb, false);
  writePicture("a.png", a);
  writePicture("b.png", pattern(5, 3, kPiModeRgb, false));
  writePicture("c.png", pattern(6, 3, kPiModeRgb, false));
  // The defaults run, a, then b.
  const Outcome outcome =
      run("apply a.png b.png c.png --out-dir out " + withTestFilter(), "CLI_TEST_FILTER=nomemory CLI_TEST_FILTER_AT=3");
  EXPECT_EQ(outcome.code, 1);
  // Starting at size - 2 skips the newline that ends the text and finds the one before the last
  // line. In "x\ny\n" it finds index 1, so the last line begins at 2. With a single line, npos + 1
  // wraps to 0 and the whole text is taken.
  const size_t last = outcome.err.rfind('\n', outcome.err.size() - 2) + 1;
  EXPECT_EQ(outcome.err.substr(last).rfind("corvantix: out of memory while running the filter on b.png; ", 0), 0u)
      << outcome.err;
  // An ordinary filter failure is reported with a code; that wording must not appear beside the
  // memory message.
  EXPECT_EQ(outcome.err.find("code"), std::string::npos) << outcome.err;
  const std::vector<std::string> written = filesIn("out");
  EXPECT_TRUE(written.empty() || written == std::vector<std::string>{"a.png"}) << written.size();
  if (!written.empty()) expectInverted("out/a.png", a);
}

TEST_F(CliBatchTest, CtrlCKeepsTheFinishedPicturesWholeWhileTheNextIsReadDuringTheFilter) {
  const EngineDocument a = pattern(8, 6, kPiModeRgb, false);
  writePicture("a.png", a);
  writePicture("b.png", pattern(8, 6, kPiModeRgb, false));
  writePicture("c.png", pattern(8, 6, kPiModeRgb, false));
  writePicture("d.png", pattern(8, 6, kPiModeRgb, false));
  // Pictures are read only as regular files: the kernel says when c.png has been read.
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // Set before the child starts, so the event cannot be missed. It fires when a file opened
  // without write access is closed, that is, once a reader has finished with it.
  ASSERT_GE(::inotify_add_watch(watch, (work() / "c.png").c_str(), IN_CLOSE_NOWRITE), 0);
  const fs::path ready = scratch / "ready";
  // --last: no defaults run, so b is the second run, the one that waits to be cancelled.
  const pid_t child =
      spawn({"apply", "a.png", "b.png", "c.png", "d.png", "--out-dir", "out", "--last", "--plugin", kTestFilter},
            {"CLI_TEST_FILTER=wait", "CLI_TEST_FILTER_AT=2", "CLI_TEST_FILTER_READY=" + ready.string()});
  ASSERT_GT(child, 0);
  EXPECT_TRUE(waitFor([&] { return fs::exists(ready); })) << "b was never filtered";
  // The event may already be queued from before b reached the filter. Either way b is still held
  // there, so c.png was read without waiting for b to finish.
  EXPECT_TRUE(waitFor([&] {
    inotify_event events[16];
    return ::read(watch, events, sizeof events) > 0;
  })) << "c was not read while b was being filtered";
  ::close(watch);
  ::kill(child, SIGINT);
  int status = 0;
  // WNOHANG returns 0 while the child runs and its pid once it has ended, which also reaps it and
  // fills in status.
  const bool ended = waitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; });
  // A child that ignores the signal is killed and reaped before the test fails, so it does not
  // outlive the test.
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  ASSERT_TRUE(ended) << "the batch did not end after Ctrl-C";
  // The program must end by its own exit, not be killed by the signal; 130 is the usual 128 plus
  // 2, the number of SIGINT.
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 130);
  const std::string errors = slurp(scratch / "err");
  EXPECT_NE(errors.find("corvantix: cancelled by Ctrl-C; b.png and the pictures after it were not written\n"
                        "corvantix: 1 of 4 pictures written to out\n"),
            std::string::npos)
      << errors;
  // c.png had been read ahead but must leave no output, and b.png must leave no partial or
  // temporary file.
  EXPECT_EQ(filesIn("out"), std::vector<std::string>{"a.png"});
  expectInverted("out/a.png", a);
}

}  // namespace

}  // namespace corvantix::hosts
