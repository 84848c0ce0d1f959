// Filter runs through the corvantix program: pictures in and out, parameters, action files,
// presets, cancelling and failing. The data path uses a test filter (invert, or fail part-way,
// or wait to be cancelled); parameter handling uses the real plug-in, whose descriptor does not
// depend on pixels.
#include <fcntl.h>
#include <signal.h>

#include <chrono>
#include <regex>
#include <thread>

#include <nlohmann/json.hpp>

#include "hosts/imagefiles/ImageFiles.h"
#include "image/ImageBuffer.h"
#include "settings/SettingsDefaults.h"
#include "settings/SettingsFile.h"
#include "settings/ThumbnailImage.h"
#include "tests/cli/CliFixture.h"

// Runs the corvantix program on small generated pictures and judges it by exit code, standard
// error and the files left in the work folder. Tests about pixels, failure and cancelling load a
// test filter with a predictable result; tests about parameters load the real plug-in and read
// back the JSON that --record writes, keyed by parameter. The preset tests build on the same
// helpers and write their settings files directly. Throughout, 0 is success, 1 a failed run or
// unreadable file, 2 a refused command line or action file, and 130 a cancelled run. Runs of one
// test share a cache folder, so their order matters wherever --last is used.
extern char** environ;

namespace corvantix::hosts {

namespace {

using namespace cli_test;
using nlohmann::json;

const std::string kTestFilter = CLI_TEST_FILTER_PATH;

class CliRunTest : public CliFixture {
 protected:
  // Stands where other tests put withPlugin(). By default this filter inverts, so the expected
  // output can be computed from the input.
  std::string withTestFilter() const { return "--plugin " + quote(kTestFilter); }

  // An 8-bit RGB picture whose samples all differ from their neighbours'.
  static EngineDocument gradient(int32_t width, int32_t height) {
    // Steps of 40 across, 7 down and 3 between planes are never a multiple of 256, so neighbours
    // differ even where the value wraps: plane 0 of row 0 holds 240 at x = 6 and 24 at x = 7.
    EngineDocument document = makeDocument(width, height, kPiModeRgb);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        for (int plane = 0; plane < 3; ++plane)
          writeDocumentSample(document, x, y, plane, (x * 40 + y * 7 + plane * 3) % 256);
    return document;
  }

  // A failed ASSERT returns from this helper only; the calling test still runs on after it.
  void writePicture(const std::string& name, const EngineDocument& document) const {
    std::string error;
    ASSERT_TRUE(writeImageFile((work() / name).string(), document, error)) << error;
  }

  EngineDocument readPicture(const std::string& name) const {
    EngineDocument document;
    std::string error;
    EXPECT_TRUE(readImageFile((work() / name).string(), document, error)) << error;
    return document;
  }

  // slurp gives an empty text for a missing file, and json::parse throws on that, so a record that
  // was never written ends the test here.
  json readJson(const std::string& name) const { return json::parse(slurp(work() / name)); }

  // The recorded parameters by key.
  std::map<std::string, json> recordedValues(const std::string& name) const {
    // Tests look keys up with operator[], which adds a null for a key that was not recorded. The
    // comparison then fails instead of passing unnoticed.
    std::map<std::string, json> values;
    const json action = readJson(name);
    for (const json& parameter : action["parameters"]) values[parameter["key"]] = parameter["value"];
    return values;
  }

  // Binary mode keeps bytes as given, which the hand-made settings files need. The stream is a
  // temporary, so the file is complete and closed before the next run starts.
  void writeText(const std::string& name, const std::string& text) const {
    std::ofstream(work() / name, std::ios::binary) << text;
  }
};

// ---- pictures in and out ----

TEST_F(CliRunTest, ApplyWritesTheFilteredPictureAndLeavesTheInputAlone) {
  const EngineDocument input = gradient(6, 5);
  writePicture("in.png", input);
  // Only columns 0 to 2 are set to 255; the rest of the mask keeps the value makeDocument gave it
  // and must hold the filter off.
  EngineDocument mask = makeDocument(6, 5, kPiModeGrayScale);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 3; ++x) writeDocumentSample(mask, x, y, 0, 255);
  writePicture("mask.png", mask);
  const std::string inputBytes = slurp(work() / "in.png");

  Outcome outcome = run("apply in.png out.png " + withTestFilter());
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  outcome = run("apply in.png masked.png --mask mask.png " + withTestFilter());
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_EQ(slurp(work() / "in.png"), inputBytes);

  const EngineDocument inverted = readPicture("out.png"), masked = readPicture("masked.png");
  ASSERT_EQ(inverted.width, 6);
  ASSERT_EQ(masked.height, 5);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 6; ++x)
      for (int plane = 0; plane < 3; ++plane) {
        // An original sample of 40 must become 215 in the unmasked picture, and in the masked one
        // only where x is below 3.
        const double original = readDocumentSample(input, x, y, plane);
        EXPECT_EQ(readDocumentSample(inverted, x, y, plane), 255 - original);
        EXPECT_EQ(readDocumentSample(masked, x, y, plane), x < 3 ? 255 - original : original) << x << "," << y;
      }

  // OUT may be IN: it is replaced only once the filter is done, and nothing else stays behind.
  outcome = run("apply in.png in.png " + withTestFilter());
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  // in.png was still the original when this run began, so filtering it onto itself must give the
  // very bytes of the earlier out.png.
  EXPECT_EQ(slurp(work() / "in.png"), slurp(work() / "out.png"));
  EXPECT_EQ(workFiles(), (std::vector<std::string>{"in.png", "mask.png", "masked.png", "out.png"}));
}

TEST_F(CliRunTest, AFailingFilterLeavesNoOutputAndTheInputUnchanged) {
  writePicture("in.png", gradient(4, 6));
  writePicture("out.png", gradient(2, 2));
  const std::string inputBytes = slurp(work() / "in.png"), oldOutput = slurp(work() / "out.png");
  // One target already holds a picture and one does not exist: the failing run must neither
  // replace the first nor create the second. The record file asked for must not appear either.
  for (const char* target : {"out.png", "new.png"}) {
    const Outcome outcome =
        run(std::string("apply in.png ") + target + " --record r.json " + withTestFilter(), "CLI_TEST_FILTER=fail");
    EXPECT_EQ(outcome.code, 1) << target;
    EXPECT_NE(outcome.err.find("corvantix: the filter failed with code 3"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("nothing was written"), std::string::npos) << outcome.err;
  }
  EXPECT_EQ(slurp(work() / "in.png"), inputBytes);
  EXPECT_EQ(slurp(work() / "out.png"), oldOutput);
  EXPECT_EQ(workFiles(), (std::vector<std::string>{"in.png", "out.png"}));
}

// A filter whose own memory ran out (no allocation of the host's failed) ends the run with
// the one out-of-memory message, whichever run it was; a failure with the code that says the
// filter reported it points to no message that was never printed.
TEST_F(CliRunTest, AFilterOutOfMemoryEndsTheRunWithTheOneMessageThatSaysSo) {
  writePicture("in.png", gradient(4, 3));
  struct Case {
    const char* environment;
    const char* says;
  };
  // CLI_TEST_FILTER_AT picks the filter run that fails. An apply with --record first runs the
  // filter for its defaults and then on the picture, so 1 hits the recording of defaults and 2 the
  // real run, each with its own message.
  const Case cases[] = {
      {"CLI_TEST_FILTER=nomemory CLI_TEST_FILTER_AT=1",
       "corvantix: out of memory while recording the filter's defaults\n"},
      {"CLI_TEST_FILTER=nomemory CLI_TEST_FILTER_AT=2",
       "corvantix: out of memory while running the filter; nothing was written\n"},
      {"CLI_TEST_FILTER=fail", "corvantix: the filter failed with code 3; nothing was written\n"},
  };
  for (const Case& failure : cases) {
    SCOPED_TRACE(failure.environment);
    const Outcome outcome = run("apply in.png out.png --record r.json " + withTestFilter(), failure.environment);
    EXPECT_EQ(outcome.code, 1);
    // The whole of standard error is compared, not searched, so a second message beside the
    // expected one fails the test.
    EXPECT_EQ(outcome.err, failure.says);
    EXPECT_EQ(workFiles(), (std::vector<std::string>{"in.png"}));
  }
}

// Starts the program with fork and execve, not run(): std::system returns only when the command
// has ended and gives no process id to signal. The environment is built as run() builds it,
// without CORVANTIX_PLUGIN and with the test's own cache folder.
TEST_F(CliRunTest, CtrlCCancelsTheRunAndWritesNothing) {
  writePicture("in.png", gradient(4, 4));
  const fs::path ready = scratch / "ready";
  const fs::path errors = scratch / "err";
  std::vector<std::string> environment;
  for (char** variable = environ; *variable; ++variable)
    if (std::string(*variable).rfind("CORVANTIX_PLUGIN=", 0) != 0) environment.push_back(*variable);
  environment.push_back("CLI_TEST_FILTER=wait");
  // The filter creates this file once it is running, which tells the test when a signal will reach
  // the program during the filter and not before it.
  environment.push_back("CLI_TEST_FILTER_READY=" + ready.string());
  environment.push_back("XDG_CACHE_HOME=" + (scratch / "cache").string());
  // --last: the filter gets no descriptor, so no run for its defaults comes first.
  std::vector<std::string> arguments = {program.string(), "apply",  "in.png",   "out.png",  "--last",
                                        "--record",       "r.json", "--plugin", kTestFilter};
  // These arrays point into the strings above, so neither vector of strings may change from here
  // until execve. Both lists must end in a null pointer.
  std::vector<char*> argv, envp;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  for (std::string& variable : environment) envp.push_back(variable.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Standard error goes to a file because the parent reads it only after the child has ended.
    const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err < 0 || ::dup2(err, STDERR_FILENO) < 0 || ::chdir(work().c_str()) != 0) _exit(99);
    ::execve(argv[0], argv.data(), envp.data());
    // _exit ends the child without running the test program's exit handlers or flushing its copied
    // buffers. 99 means the set-up failed, 98 that the program could not be started.
    _exit(98);
  }
  // Polls every 5 ms for at most 20 s. The check after the loop is an EXPECT, so even when the
  // filter never starts the child is still signalled and waited for.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(ready) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(fs::exists(ready)) << "the filter never started";
  ::kill(child, SIGINT);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The program has to catch the signal and exit by itself. Death by SIGINT would make WIFEXITED
  // false, though a shell would report that as 130 as well.
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_NE(slurp(errors).find("cancelled by Ctrl-C; nothing was written"), std::string::npos) << slurp(errors);
  EXPECT_EQ(workFiles(), std::vector<std::string>{"in.png"});
}

TEST_F(CliRunTest, RenderMakesATransparentPictureWithCompositeGlueAndRefusesTheGluesThatWouldDrawNothing) {
  Outcome outcome = run("render 24x16 r.png --record r.json " + withPlugin());
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  const EngineDocument rendered = readPicture("r.png");
  EXPECT_EQ(rendered.width, 24);
  EXPECT_EQ(rendered.height, 16);
  EXPECT_TRUE(rendered.transparency);
  // No glue was given, so the recorded sg11, composite, is what render chose for its transparent
  // picture.
  EXPECT_EQ(recordedValues("r.json")["sgky"], "sg11");

  // The other glues keep the transparent picture's coverage: nothing would be seen.
  outcome = run("render 24x16 s.png --set glue=screen --record s.json " + withPlugin());
  EXPECT_EQ(outcome.code, 2);
  EXPECT_NE(outcome.err.find("render: glue \"screen\" changes the picture's colour, not its coverage"),
            std::string::npos)
      << outcome.err;

  struct Case {
    const char* arguments;
    const char* message;
  };
  // Each side must be present and lie in 1 to 100000, so 0 and 100001 are the nearest values
  // outside. The last case has a good size and fails on its file ending.
  const Case cases[] = {
      {"render 0x16 o.png", "\"0x16\" is not a size"},       {"render 16x o.png", "\"16x\" is not a size"},
      {"render 16 o.png", "\"16\" is not a size"},           {"render 100001x2 o.png", "each side from 1 to 100000"},
      {"render 8x8 o.bmp", "o.bmp: unknown picture format"},
  };
  for (const Case& c : cases) {
    outcome = run(std::string(c.arguments) + " " + withPlugin());
    EXPECT_EQ(outcome.code, 2) << c.arguments;
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
  }
  // Only the first run left files; the refused ones created neither picture nor record.
  EXPECT_EQ(workFiles(), (std::vector<std::string>{"r.json", "r.png"}));
}

TEST_F(CliRunTest, TimeAndProgressGoToStandardErrorOnlyWhenAsked) {
  writePicture("in.png", gradient(4, 4));
  Outcome outcome = run("apply in.png a.png " + withTestFilter());
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");  // not a terminal: no progress bar
  outcome = run("apply in.png b.png --time " + withTestFilter());
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  // regex_match has to cover the whole text, so the time line must be the only output, with
  // exactly six decimals.
  EXPECT_TRUE(std::regex_match(outcome.err, std::regex("corvantix: filter time [0-9]+\\.[0-9]{6} s\n"))) << outcome.err;

  // On a terminal the bar runs to 100 % and is cleared at the end.
  const std::string command =
      "cd " + quote(work().string()) + " && " + quote(program.string()) + " apply in.png c.png " + withTestFilter();
  // script runs the command on a pseudo-terminal, with -e passing on its exit code and -c taking
  // the command. The quotes inside the command close and reopen the outer ones, so its paths reach
  // the inner shell bare and must hold no spaces. What the program writes to the terminal,
  // standard error included, comes out on script's standard output, hence the searches in
  // outcome.out.
  outcome = run("-qec " + quote(command) + " /dev/null", "", "/usr/bin/script");
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("corvantix: [##########"), std::string::npos) << outcome.out;
  // After 100 % a carriage return and the erase-to-end-of-line sequence must follow, which clears
  // the bar.
  EXPECT_NE(outcome.out.find("] 100%\r\033[K"), std::string::npos) << outcome.out;
}

// Each compression writes the same picture; storing it takes the most bytes.
TEST_F(CliRunTest, EveryCompressionWritesTheSamePicture) {
  writePicture("in.png", gradient(200, 150));
  std::vector<uint8_t> pixels;
  uintmax_t storedBytes = 0;
  // The order matters: none comes first for each format and sets the size that fast and small must
  // stay under, so TIFF files are measured against the stored TIFF, not the stored PNG.
  for (const char* output : {"none.png", "fast.png", "small.png", "none.tif", "fast.tif", "small.tif"}) {
    // The file name carries the compression: small.tif gives small.
    const std::string kind = std::string(output).substr(0, std::string(output).find('.'));
    const Outcome outcome =
        run("apply in.png " + std::string(output) + " --compression " + kind + " " + withTestFilter());
    ASSERT_EQ(outcome.code, 0) << output << ": " << outcome.err;
    const EngineDocument written = readPicture(output);
    // The first output becomes the reference, so all six files, PNG and TIFF alike, must decode to
    // the same samples.
    if (pixels.empty()) pixels = written.pixels;
    EXPECT_TRUE(written.pixels == pixels) << output;
    const uintmax_t bytes = fs::file_size(work() / output);
    if (kind == "none")
      storedBytes = bytes;
    else
      EXPECT_LT(bytes, storedBytes) << output;
  }
}

// Tests see no display.
TEST_F(CliRunTest, TheDialogCannotOpenSoTheRunEndsCancelled) {
  writePicture("in.png", gradient(4, 4));
  const Outcome outcome = run("apply in.png out.png --dialog --record r.json " + withPlugin());
  // A dialog that cannot open ends like a cancelled one, with 130 and not 1, and leaves neither
  // out.png nor r.json.
  EXPECT_EQ(outcome.code, 130);
  EXPECT_EQ(outcome.err,
            "corvantix: the dialog cannot open: there is no display (DISPLAY is not set); nothing was written\n");
  EXPECT_EQ(workFiles(), std::vector<std::string>{"in.png"});
}

// ---- parameters ----

TEST_F(CliRunTest, RecordThenReplayGivesTheSameFileAndTheSameRecord) {
  writePicture("in.png", gradient(32, 24));
  Outcome outcome = run("apply in.png a.png --set 'sun radius=20' --record a.json " + withPlugin());
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  outcome = run("apply in.png b.png --action a.json --record b.json " + withPlugin());
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_EQ(slurp(work() / "a.png"), slurp(work() / "b.png"));
  EXPECT_EQ(slurp(work() / "a.json"), slurp(work() / "b.json"));
  // The second command has no --set, so the 20 can only have come through the action file.
  EXPECT_EQ(recordedValues("b.json")["0014"], 20);
  const json action = readJson("a.json");
  // Pins the form of a record entry and the order of the list: vortices, key 0021, is the entry at
  // index 20.
  EXPECT_EQ(action["event"], "Tcvx");
  EXPECT_EQ(action["parameters"][20],
            json({{"key", "0021"}, {"name", "vortices"}, {"type", "boolean"}, {"value", true}}));
}

TEST_F(CliRunTest, SetChangesExactlyTheNamedValues) {
  writePicture("in.png", gradient(8, 8));
  ASSERT_EQ(run("apply in.png d.png --record d.json " + withPlugin()).code, 0);
  const Outcome outcome =
      run("apply in.png s.png --set 'spike count=0' --set glue=screen --record s.json " + withPlugin());
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  std::map<std::string, json> expected = recordedValues("d.json");
  ASSERT_EQ(expected.size(), 49u);
  // If a default already equalled the value set below, the test would prove nothing, so both are
  // checked to differ first.
  ASSERT_NE(expected["0013"], 0);
  ASSERT_NE(expected["sgky"], "sg10");
  expected["0013"] = 0;
  expected["sgky"] = "sg10";
  // Comparing whole maps shows that the other 47 parameters kept their defaults.
  EXPECT_EQ(recordedValues("s.json"), expected);
}

TEST_F(CliRunTest, NamesAndValuesAreAcceptedInEveryDocumentedForm) {
  writePicture("in.png", gradient(4, 4));
  const Outcome outcome = run("apply in.png o.png --record r.json " + withPlugin() +
                              " --set 'SUN RADIUS=40' --set \"'0013'=7\" --set 0012=-3 --set 'spike detail=3'"
                              " --set glue=Screen --set \"sun type='su03'\" --set vortices=no --set monopoles=YES"
                              " --set 'flip bow=0' --set 'flare X=0.25' --set 'spike Y=-1e-1'");
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  // Names match in any case, and a key works with or without its quotes. Enumerated values are
  // taken as label or code, so Screen is recorded as sg10 and 'su03' as su03. Booleans take yes,
  // no, 1 and 0 beside true and false.
  std::map<std::string, json> values = recordedValues("r.json");
  EXPECT_EQ(values["0014"], 40);
  EXPECT_EQ(values["0013"], 7);
  EXPECT_EQ(values["0012"], -3);
  EXPECT_EQ(values["0041"], 3);
  EXPECT_EQ(values["sgky"], "sg10");
  EXPECT_EQ(values["suky"], "su03");
  EXPECT_EQ(values["0021"], false);
  EXPECT_EQ(values["0022"], true);
  EXPECT_EQ(values["0039"], false);
  EXPECT_EQ(values["0042"], 0.25);
  EXPECT_EQ(values["0046"], double(float(-0.1)));  // the filter keeps directions as floats
}

TEST_F(CliRunTest, EveryListedParameterRoundTripsThroughAnActionFile) {
  writePicture("in.png", gradient(4, 4));
  const Outcome listing = run("params " + withPlugin());
  ASSERT_EQ(listing.code, 0);
  std::set<std::string> listedKeys;
  // After the heading each line starts with a quote mark and the four-character key, so characters
  // 1 to 4 are the key.
  std::istringstream lines(listing.out);
  std::string line;
  std::getline(lines, line);  // heading
  while (std::getline(lines, line)) listedKeys.insert(line.substr(1, 4));
  ASSERT_EQ(listedKeys.size(), 49u);

  ASSERT_EQ(run("apply in.png d.png --record d.json " + withPlugin()).code, 0);
  json action = readJson("d.json");
  std::set<std::string> recordedKeys;
  // A different value for every parameter: colours stay within 0 ... 255, floats exact in float.
  for (json& parameter : action["parameters"]) {
    recordedKeys.insert(parameter["key"]);
    json& value = parameter["value"];
    const std::string type = parameter["type"];
    // Adds one and wraps, so 255 becomes 0 and a colour stays in range.
    if (type == "integer") value = (value.get<int>() + 1) % 256;
    if (type == "boolean") value = !value.get<bool>();
    // 0.25 and -0.125 are sums of powers of two, so they pass through a float unchanged and can be
    // compared exactly.
    if (type == "float") value = value.get<double>() == 0.25 ? -0.125 : 0.25;
    if (type == "enumerated") {
      const std::string code = value;
      // Steps to the next code and wraps at the end of the list, 3 for su and 19 for sg: sg10
      // becomes sg11, sg19 becomes sg01 and su03 becomes su01. The zero is put back below 10
      // because codes have two digits.
      const int next = std::stoi(code.substr(2)) % (code[0] == 's' && code[1] == 'u' ? 3 : 19) + 1;
      value = code.substr(0, 2) + (next < 10 ? "0" : "") + std::to_string(next);
    }
  }
  EXPECT_EQ(recordedKeys, listedKeys);
  writeText("changed.json", action.dump(2));
  const Outcome outcome = run("apply in.png c.png --action changed.json --record c.json " + withPlugin());
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  // The whole document is compared, so event, names, types and order must survive as well as the
  // values.
  EXPECT_EQ(readJson("c.json"), action);
}

TEST_F(CliRunTest, UnknownNamesAndMalformedValuesExitTwoAndWriteNothing) {
  writePicture("in.png", gradient(4, 4));
  struct Case {
    const char* set;
    const char* names;    // the message names what was wrong
    const char* choices;  // and lists what would be right
  };
  // The entries hold their own shell quotes, as they are pasted into the command as they stand.
  // 2147483648 is one more than a 32-bit signed integer holds. No parameter has the key 0044, so
  // its neighbours are offered, and sg01 is a glue code, which the sun type must refuse.
  const Case cases[] = {
      {"'sun radiu=4'", "no parameter \"sun radiu\"", "\"sun radius\" (0014), \"sun cold/hot\" (0015)"},
      {"'0044=1'", "no parameter \"0044\"", "\"flare Y\" (0043), \"spike X\" (0045)"},
      {"vortices=maybe", "\"maybe\" is not a value of \"vortices\" (0021)", "true, false, yes, no, 1 or 0"},
      {"'sun radius=2147483648'", "\"2147483648\" is not a value of \"sun radius\"", "a whole number"},
      {"'sun radius=4.5'", "\"4.5\" is not a value of \"sun radius\"", "a whole number"},
      {"'flare X=abc'", "\"abc\" is not a value of \"flare X\" (0042)", "a decimal number"},
      {"'flare X=nan'", "\"nan\" is not a value of \"flare X\"", "a decimal number"},
      {"glue=scren", "\"scren\" is not a value of \"glue\" (sgky)", "\"screen\" (sg10), \"composite\" (sg11)"},
      {"'sun type=sg01'", "\"sg01\" is not a value of \"sun type\"", "\"normal\" (su01), \"flat\" (su02)"},
      {"'sun radius'", "--set sun radius: write NAME=VALUE", ""},
  };
  for (const Case& c : cases) {
    const Outcome outcome =
        run("apply in.png out.png --record r.json --set " + std::string(c.set) + " " + withPlugin());
    EXPECT_EQ(outcome.code, 2) << c.set;
    // rfind with position 0 tests for a prefix: the message has to begin with the option at fault.
    EXPECT_EQ(outcome.err.rfind("corvantix: --set ", 0), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find(c.names), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find(c.choices), std::string::npos) << outcome.err;
  }
  EXPECT_EQ(workFiles(), std::vector<std::string>{"in.png"});
}

TEST_F(CliRunTest, BrokenActionFilesAreNamedWithTheLine) {
  writePicture("in.png", gradient(4, 4));
  ASSERT_EQ(run("apply in.png d.png --record good.json " + withPlugin()).code, 0);
  const std::string good = slurp(work() / "good.json");
  std::vector<std::string> lines;
  std::istringstream split(good);
  for (std::string line; std::getline(split, line);) lines.push_back(line);
  // Lines count from 1 as in the program's messages; 0 means that no line holds the text.
  const auto lineWith = [&](const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(text) != std::string::npos) return int(i + 1);
    return 0;
  };
  // The first `from` after `after` becomes `to`.
  const auto replaced = [&](const std::string& after, const std::string& from, const std::string& to) {
    // Works on a copy, so each case differs from the good file in one place. If a text is not
    // found, replace throws, so a change in the record's format cannot turn a case into an
    // unbroken file.
    std::string text = good;
    const size_t at = text.find(from, text.find(after));
    text.replace(at, from.size(), to);
    return text;
  };
  // A new value for the parameter; the reader passes over the old one under another name.
  const auto revalued = [&](const std::string& key, const std::string& value) {
    // Turns "value": 38 into "value": "38", "old": 38, for example. The file stays valid JSON and
    // no line break is added, so the line numbers found above still hold.
    return replaced("\"key\": \"" + key + "\"", "\"value\": ", "\"value\": " + value + ", \"old\": ");
  };
  // A parameter is reported at the line of its opening brace, the one before its key.
  const int radius = lineWith("\"key\": \"0014\"") - 1, vortices = lineWith("\"key\": \"0021\"") - 1;
  const int glue = lineWith("\"key\": \"sgky\"") - 1, spikes = lineWith("\"key\": \"0013\"") - 1;
  // Five characters on is just behind the closing quote of "key", so the file breaks off before
  // the colon and the error falls on that very line.
  const size_t cut = good.find("\"key\": \"0030\"") + 5;

  struct Case {
    std::string text;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {good.substr(0, cut), lineWith("\"key\": \"0030\""), "not valid JSON"},
      {"", 1, "not valid JSON"},
      {"[1, 2]", 1, "a JSON object with \"event\" and \"parameters\""},
      {replaced("", "\"event\": \"Tcvx\"", "\"event\": \"Xxxx\""), 2, "the action is for the event \"Xxxx\""},
      {replaced("", "\"parameters\": [", "\"parameters\": 4, \"x\": ["), 3, "\"parameters\" is not a list"},
      {revalued("0014", "\"38\""), radius, "it takes a JSON integer"},
      {revalued("0014", "38.5"), radius, "38.5 is not a value of \"sun radius\" (0014): it takes a JSON integer"},
      {revalued("0014", "4294967296"), radius, "\"4294967296\" is not a value of \"sun radius\""},
      {revalued("0021", "1"), vortices, "it takes a JSON boolean"},
      {revalued("sgky", "\"sg99\""), glue, "\"sg99\" is not a value of \"glue\""},
      {replaced("", "\"key\": \"0013\"", "\"key\": \"zzzz\""), spikes, "no parameter with the key \"zzzz\""},
      {replaced("\"key\": \"0021\"", "\"type\": \"boolean\"", "\"type\": \"integer\""), vortices,
       "has the type \"boolean\", not \"integer\""},
  };
  for (const Case& c : cases) {
    writeText("bad.json", c.text);
    const Outcome outcome = run("apply in.png out.png --action bad.json " + withPlugin());
    EXPECT_EQ(outcome.code, 2) << c.message;
    // The prefix is file, line and colon. For the integer cases the line is that of the
    // parameter's opening brace, not of the value.
    EXPECT_EQ(outcome.err.rfind("corvantix: bad.json:" + std::to_string(c.line) + ": ", 0), 0u)
        << c.message << ": " << outcome.err;
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
  }
  EXPECT_FALSE(fs::exists(work() / "out.png"));

  const Outcome missing = run("apply in.png out.png --action none.json " + withPlugin());
  // A file that cannot be opened is a failure, code 1, where a file with wrong content is a
  // refusal, code 2. There is no line to name.
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.err, "corvantix: none.json: cannot read the action file (No such file or directory)\n");
}

// ---- presets and the cached settings ----

class CliPresetTest : public CliRunTest {
 protected:
  // A preset written by the plug-in's own settings-file writer; with a thumbnail of one colour.
  void writePreset(const std::string& name, bool withThumbnail) const {
    // Starts from the defaults and changes six fields, which the tests below expect by name and by
    // key.
    SettingsRecord settings{};
    loadDefaults(settings);
    // Colours are kept times 256: 18 is stored as 4608 and listed as 18 again.
    settings.sunRed = 18 << 8;
    settings.glue = 10;
    settings.vortices = 0;
    settings.flareX = -0.5f;
    settings.spikeCount = 5;
    settings.sunType = kSunEclipse;
    ImageBuffer thumbnail;
    // Initialised even when no thumbnail is wanted, because the release at the end runs in both
    // cases.
    initImageBuffer(thumbnail);
    if (withThumbnail) {
      ASSERT_TRUE(createImageBuffer(thumbnail, 128, 128, kPixelRGBA8));
      ThumbnailPixels pixels{128, 128, {}};
      // Fills 16384 pixels of four bytes each, all one colour, so the picture read back can be
      // checked at any point.
      for (int i = 0; i < 128 * 128; ++i) pixels.rgba.insert(pixels.rgba.end(), {200, 100, 50, 255});
      ASSERT_TRUE(storeThumbnail(pixels, thumbnail));
    }
    ASSERT_EQ(
        writeSettingsFile((work() / name).c_str(), LinkPolicy::follow, settings, withThumbnail ? &thumbnail : nullptr),
        0);
    releaseImageBuffer(thumbnail);
  }
};

TEST_F(CliPresetTest, PresetPrintsItsParametersByNameAndWritesItsThumbnail) {
  writePreset("warm.r4u", true);
  Outcome outcome = run("preset warm.r4u --thumbnail warm.png " + withPlugin());
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  // One line per parameter and no heading, unlike the output of params.
  EXPECT_EQ(std::count(outcome.out.begin(), outcome.out.end(), '\n'), 49);
  for (const char* line : {"\"sun red\" = 18\n", "\"glue\" = screen\n", "\"vortices\" = false\n",
                           "\"flare X\" = -0.5\n", "\"sun type\" = eclipse\n", "\"spike count\" = 5\n"})
    EXPECT_NE(outcome.out.find(line), std::string::npos) << line << " not in\n" << outcome.out;

  const EngineDocument thumbnail = readPicture("warm.png");
  ASSERT_EQ(thumbnail.width, 128);
  ASSERT_EQ(thumbnail.height, 128);
  const double colour[3] = {200, 100, 50};
  // Looks at every ninth pixel, 15 along each side. The allowed 3 levels take up the loss of JPEG
  // compression.
  for (int32_t y = 0; y < 128; y += 9)
    for (int32_t x = 0; x < 128; x += 9)
      for (int plane = 0; plane < 3; ++plane)
        EXPECT_NEAR(readDocumentSample(thumbnail, x, y, plane), colour[plane], 3) << x << "," << y;

  writePreset("plain.r4u", false);
  outcome = run("preset plain.r4u --thumbnail plain.png " + withPlugin());
  EXPECT_EQ(outcome.code, 1);
  EXPECT_NE(outcome.err.find("corvantix: plain.r4u: the settings file holds no thumbnail"), std::string::npos);
  EXPECT_FALSE(fs::exists(work() / "plain.png"));
}

// A thumbnail whose picture data is damaged is said to be, not written as a grey placeholder.
TEST_F(CliPresetTest, ADamagedThumbnailIsRefused) {
  writePreset("warm.r4u", true);
  const std::string bytes = slurp(work() / "warm.r4u");
  // FF DA is the JPEG marker that starts the compressed picture data. Searching from the end finds
  // the last one in the file.
  const size_t scan = bytes.rfind("\xFF\xDA");
  ASSERT_NE(scan, std::string::npos) << "no JPEG scan in the thumbnail";
  // The first case ends the file shortly after the marker. The second keeps the file's length and
  // replaces all but the first bytes of the scan with FF, so the damage lies in the content alone.
  const struct {
    const char* name;
    std::string bytes;
  } damages[] = {
      {"cut in its scan", bytes.substr(0, scan + 40)},
      {"scan overwritten", bytes.substr(0, scan + 20) + std::string(bytes.size() - scan - 20, '\xFF')},
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.name);
    writeText("damaged.r4u", damage.bytes);
    const Outcome outcome = run("preset damaged.r4u --thumbnail t.png " + withPlugin());
    EXPECT_EQ(outcome.code, 1) << outcome.err;
    EXPECT_NE(outcome.err.find("corvantix: damaged.r4u: the thumbnail is damaged"), std::string::npos) << outcome.err;
    EXPECT_FALSE(fs::exists(work() / "t.png"));
  }
}

TEST_F(CliPresetTest, PresetValuesGoToTheFilterAndSetGoesOverThem) {
  writePicture("in.png", gradient(4, 4));
  writePreset("warm.r4u", false);
  const Outcome outcome =
      run("apply in.png o.png --preset warm.r4u --set 'spike count=9' --record r.json " + withPlugin());
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  std::map<std::string, json> values = recordedValues("r.json");
  EXPECT_EQ(values["0001"], 18);
  EXPECT_EQ(values["sgky"], "sg10");
  EXPECT_EQ(values["suky"], "su03");
  EXPECT_EQ(values["0021"], false);
  EXPECT_EQ(values["0042"], -0.5);
  EXPECT_EQ(values["0013"], 9);
}

// A preset laid out integer by integer as settings files are, with a value of its own in every
// place: each key must get the value of its place, so no key reads another parameter's field.
TEST_F(CliPresetTest, EachKeyGetsTheValueFromItsPlaceInTheFile) {
  // The kind decides how a value is stored in the file and how it appears in the record; the
  // switch below holds both forms.
  enum Kind { colour, integer, flag, sunType, glue, direction, centre };
  const struct {
    const char* key;
    int32_t place;  // 1 is the format version
    Kind kind;
  } places[] = {
      {"0001", 2, colour},     {"0002", 3, colour},     {"0003", 4, colour},     {"0004", 5, colour},
      {"0005", 6, colour},     {"0006", 7, colour},     {"0007", 8, colour},     {"0008", 9, colour},
      {"0009", 10, colour},    {"0010", 11, integer},   {"0011", 12, integer},   {"0012", 13, integer},
      {"0013", 14, integer},   {"0014", 15, integer},   {"0015", 16, integer},   {"0016", 17, integer},
      {"0017", 18, integer},   {"0018", 19, integer},   {"0019", 20, integer},   {"0020", 21, integer},
      {"0021", 22, flag},      {"0022", 23, flag},      {"0023", 24, integer},   {"0024", 25, integer},
      {"0025", 26, integer},   {"0026", 27, integer},   {"0027", 28, integer},   {"0028", 29, integer},
      {"0029", 30, integer},   {"0030", 34, colour},    {"0031", 35, colour},    {"0032", 36, colour},
      {"0033", 40, integer},   {"0034", 41, integer},   {"suky", 42, sunType},   {"sgky", 43, glue},
      {"0037", 45, integer},   {"0038", 46, integer},   {"0039", 47, flag},      {"0040", 48, integer},
      {"0041", 49, integer},   {"0042", 50, direction}, {"0043", 51, direction}, {"0045", 53, direction},
      {"0046", 54, direction}, {"0048", 56, integer},   {"0049", 57, integer},   {"0050", 59, centre},
      {"0051", 60, centre},
  };
  // Two flags always share a value, so a second file gives each flag a pair no other has.
  const std::map<std::string, std::array<int32_t, 2>> flags = {{"0021", {1, 0}}, {"0022", {0, 1}}, {"0039", {1, 1}}};
  writePicture("in.png", gradient(4, 4));
  for (int file = 0; file < 2; ++file) {
    SCOPED_TRACE("file " + std::to_string(file));
    // Ten places belong to no key, for example 31 to 33 and 44, and keep the filler 1. If a key
    // were read from one of them, the comparison would show it.
    std::vector<int32_t> integers(61, 1);  // version, 59 values, a thumbnail section of kind 0
    integers.front() = 40;
    integers.back() = 0;
    std::map<std::string, json> expected;
    for (const auto& p : places) {
      // The number is different for every place and stays under 256 even for place 60, so it also
      // fits a colour: key 0001 at place 2 is stored as 102 * 256 and recorded as 102.
      const int32_t n = 100 + p.place;
      int32_t& stored = integers[std::size_t(p.place - 1)];
      switch (p.kind) {
        case colour: stored = n << 8, expected[p.key] = n; break;
        case integer: stored = n, expected[p.key] = n; break;
        case flag: stored = flags.at(p.key)[std::size_t(file)], expected[p.key] = stored != 0; break;
        case sunType: stored = 3, expected[p.key] = "su03"; break;
        case glue: stored = 14, expected[p.key] = "sg14"; break;
        // Directions are stored in hundredths: place 50 stores 10, which is recorded as the float
        // nearest 0.1, widened to double.
        case direction: stored = p.place - 40, expected[p.key] = double(float(stored * 0.01)); break;
        // Centres are stored in 65536ths: place 59 stores 30208, which is exactly 0.4609375.
        case centre: stored = p.place * 512, expected[p.key] = stored / 65536.0; break;
      }
    }
    std::string bytes;
    // Writes each integer with its highest byte first, so the version 40 becomes 00 00 00 28. The
    // cast to unsigned keeps the shift free of sign bits.
    for (int32_t value : integers)
      for (int shift = 24; shift >= 0; shift -= 8) bytes += char(uint32_t(value) >> shift);
    writeText("laid-out.r4u", bytes);
    const Outcome outcome = run("apply in.png o.png --preset laid-out.r4u --record r.json " + withPlugin());
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    std::map<std::string, json> recorded = recordedValues("r.json");
    // The size check catches a recorded key that the table lacks, which the loop over expected
    // values would pass over.
    EXPECT_EQ(recorded.size(), expected.size());
    for (const auto& [key, value] : expected) EXPECT_EQ(recorded[key], value) << "'" << key << "'";
  }
}

TEST_F(CliPresetTest, AnUnreadablePresetExitsOneAndNamesTheFile) {
  writePicture("in.png", gradient(4, 4));
  fs::create_directories(work() / "folder.r4u");
  writeText("empty.r4u", "");
  const struct {
    const char* file;
    const char* message;
  } cases[] = {
      {"missing.r4u", "cannot read the settings file"},
      {"folder.r4u", "not a settings file"},
      {"empty.r4u", "not a settings file"},
      {"in.png", "not a settings file"},
  };
  for (const auto& c : cases) {
    // Both ways of reading a settings file must give the same message and code, whether the preset
    // is only printed or handed to a filter run.
    for (const std::string& command :
         {"preset " + std::string(c.file), "apply in.png o.png --preset " + std::string(c.file)}) {
      const Outcome outcome = run(command + " " + withPlugin());
      EXPECT_EQ(outcome.code, 1) << command;
      EXPECT_EQ(outcome.err.rfind("corvantix: " + std::string(c.file) + ": " + c.message, 0), 0u) << outcome.err;
      EXPECT_EQ(outcome.out, "");
    }
  }
  EXPECT_FALSE(fs::exists(work() / "o.png"));
}

TEST_F(CliPresetTest, LastUsesTheCachedSettingsWhichTheDefaultsRunLeavesAlone) {
  writePicture("in.png", gradient(4, 4));
  writePreset("warm.r4u", false);
  ASSERT_EQ(run("apply in.png a.png --set 'sun radius=41' " + withPlugin()).code, 0);
  // Both of these run the filter for its defaults first; neither run caches settings of its own.
  ASSERT_EQ(run("preset warm.r4u " + withPlugin()).code, 0);
  // Without a display the dialog ends this run with 130 after the filter's defaults were recorded,
  // so neither those defaults nor the 5 may reach the cache.
  ASSERT_EQ(run("apply in.png b.png --set 'sun radius=5' --dialog " + withPlugin()).code, 130);
  const Outcome outcome = run("apply in.png c.png --last --record c.json " + withPlugin());
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  // 41 can only come from the first run: the preset did not set the radius, and the cancelled run
  // asked for 5.
  EXPECT_EQ(recordedValues("c.json")["0014"], 41);
}

TEST_F(CliPresetTest, CatalogWritesAPageOfAFoldersPresetsWithTheirPictures) {
  fs::create_directories(work() / "presets");
  // The ampersand in the name must appear escaped in the page, as &amp;.
  writePreset("presets/warm & bright.r4u", true);
  writePreset("presets/plain.r4u", false);
  Outcome outcome = run("catalog presets page.html");
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  const std::string page = slurp(work() / "page.html");
  EXPECT_NE(page.find("warm &amp; bright"), std::string::npos) << page;
  EXPECT_NE(page.find("plain"), std::string::npos);
  std::size_t pictures = 0;
  for (const auto& entry : fs::directory_iterator(work() / "web_images"))
    pictures += entry.path().extension() == ".jpg";
  // Two pictures are expected although only one preset holds a thumbnail, so the catalog must
  // write one for plain as well.
  EXPECT_EQ(pictures, 2u);
}

TEST_F(CliPresetTest, CatalogOfAMissingFolderFailsAndNamesIt) {
  Outcome outcome = run("catalog nowhere page.html");
  EXPECT_EQ(outcome.code, 1);
  EXPECT_NE(outcome.err.find("nowhere"), std::string::npos) << outcome.err;
  EXPECT_FALSE(fs::exists(work() / "page.html"));
  // A missing folder is found out while running and gives 1; a missing page argument is a wrong
  // command line and gives 2.
  EXPECT_EQ(run("catalog onlyone").code, 2);
}

}  // namespace

}  // namespace corvantix::hosts
