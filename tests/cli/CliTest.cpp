// The corvantix program as a user runs it: exit codes and what it prints.
#include "tests/cli/CliFixture.h"

namespace corvantix {

namespace {

using namespace cli_test;
using CliTest = CliFixture;

TEST_F(CliTest, HelpTeachesCommandsOptionsExitCodesAndExamples) {
  for (const char* asked : {"--help", "-h", "help"}) {
    const Outcome outcome = run(asked);
    EXPECT_EQ(outcome.code, 0) << asked;
    for (const char* part : {"Commands:",
                             "apply",
                             "render",
                             "preset",
                             "about",
                             "params",
                             "--plugin PATH",
                             "CORVANTIX_PLUGIN",
                             "--set NAME=VALUE",
                             "--preset FILE",
                             "--action FILE",
                             "--last",
                             "--mask SELECTION",
                             "--record FILE",
                             "--dialog",
                             "--time",
                             "--compression KIND",
                             "--thumbnail OUT",
                             "--save FILE.r4u",
                             "--picture IN",
                             "Exit codes:",
                             "130",
                             "Examples:",
                             "corvantix apply photo.png"})
      EXPECT_NE(outcome.out.find(part), std::string::npos) << asked << " lacks " << part;
    EXPECT_EQ(outcome.err, "");
  }
}

TEST_F(CliTest, AboutShowsNameCategoryAndVersion) {
  const Outcome outcome = run("about " + withPlugin());
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  // The complete output is compared, including the spaces that align the values, so any change of
  // layout has to be made here too.
  EXPECT_EQ(outcome.out, "name:     Corvantix...\ncategory: Tawny Quince\nversion:  4.0\n");
}

TEST_F(CliTest, ParamsListsEveryParameterAsTheTerminologyGivesIt) {
  // The option stands before the command here, while the other tests put it after, so both orders
  // have to work.
  const Outcome outcome = run(withPlugin() + " params");
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  std::istringstream lines(outcome.out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  // Row 0 is the heading, which makes rows[n] the nth parameter.
  ASSERT_EQ(rows.size(), 1u + 49u);
  EXPECT_EQ(rows[1], "'0001'  'long'  \"sun red\"");
  EXPECT_EQ(rows[35], "'suky'  'suty'  \"sun type\" = \"normal\", \"flat\", \"eclipse\"");
  // The space at the end of this name comes from the plug-in's terminology and is printed as it
  // is, so it must not be trimmed here.
  EXPECT_EQ(rows[41], "'0041'  'long'  \"spike detail \"");
  // Row 49 has the key 0051 because the numbering of the keys has gaps; row and key numbers agree
  // only up to 0043.
  EXPECT_EQ(rows[49], "'0051'  'doub'  \"Y center\"");
  // The list of glue modes is long, so only its beginning and one later pair are checked.
  EXPECT_NE(rows[36].find("\"glue\" = \"normal\", \"procedural +\", \"procedural -\""), std::string::npos);
  EXPECT_NE(rows[36].find("\"linear light\", \"pin light\""), std::string::npos);
}

TEST_F(CliTest, BadUsageExitsWithTwo) {
  struct Case {
    const char* arguments;
    const char* message;
  };
  // The rows cover missing and surplus arguments, unknown commands and options, options that
  // belong to another command, options that exclude each other, and values that are missing,
  // unwanted or unknown. The files they name need not exist, as the messages are about the command
  // line alone.
  const Case cases[] = {
      {"", "no command given"},
      {"paint", "unknown command paint"},
      {"--colour about", "unknown option --colour"},
      {"about --plugin", "--plugin needs a path"},
      {"about params", "unexpected argument params"},
      {"apply in.png", "apply needs IN and OUT"},
      {"apply a.png b.png c.png", "unexpected argument c.png"},
      {"render 640x480", "render needs WIDTHxHEIGHT and OUT"},
      {"preset", "preset needs a settings file"},
      {"render 10x10 o.png --thumbnail t.png", "--thumbnail is not an option of render"},
      {"params --mask m.png", "--mask is not an option of params"},
      {"apply a.png b.png --last --set glue=screen", "--last gives the filter no parameters"},
      {"apply a.png b.png --action a.json --last", "cannot go with --set, --action or --preset"},
      {"apply a.png b.png --dialog=yes", "--dialog takes no value"},
      {"apply a.png b.png --set", "--set needs NAME=VALUE"},
      {"apply a.png b.png --record=", "--record needs a path"},
      {"apply a.png b.png --compression tiny", "--compression takes none, fast or small, not tiny"},
      {"render 10x10 o.png --compression", "--compression needs none, fast or small"},
      {"params --compression fast", "--compression is not an option of params"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.code, 2) << c.arguments;
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << c.arguments << ": " << outcome.err;
    // A usage message also has to point to the help, whatever else it says.
    EXPECT_NE(outcome.err.find("--help"), std::string::npos);
  }
}

TEST_F(CliTest, ABrokenPluginFileIsReportedByNameWithOne) {
  std::ifstream in(pluginPath, std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as the declaration
  // of a function.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const fs::path truncated = scratch / "truncated.so";
  // A third of the real plug-in still begins like a shared library but lacks the rest, so the
  // failure comes from loading it, not from a missing file. The temporary stream closes the file
  // before the program is run.
  std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 3);
  const fs::path missing = scratch / "missing.so";
  for (const fs::path& path : {truncated, missing}) {
    for (const char* command : {"about", "params"}) {
      const Outcome outcome = run(std::string(command) + " --plugin " + quote(path.string()));
      EXPECT_EQ(outcome.code, 1) << path << " " << command;
      // The message has to start with the path, so that a user with several plug-ins knows which
      // one failed. Exit code 1 separates this from bad usage, which gives 2.
      EXPECT_EQ(outcome.err.rfind("corvantix: " + path.string() + ": ", 0), 0u) << outcome.err;
      EXPECT_EQ(outcome.out, "");
    }
  }
}

TEST_F(CliTest, ThePluginIsFoundByOptionThenEnvironmentThenBesideTheProgram) {
  const fs::path missing = scratch / "nowhere.so";
  // The option wins over the environment.
  Outcome outcome = run("about " + withPlugin(), "CORVANTIX_PLUGIN=" + quote(missing.string()));
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  // Now the same environment counts, because no option overrides it: the run fails and names the
  // path from the variable.
  outcome = run("about", "CORVANTIX_PLUGIN=" + quote(missing.string()));
  EXPECT_EQ(outcome.code, 1);
  EXPECT_NE(outcome.err.find(missing.string()), std::string::npos) << outcome.err;
  outcome = run("about", "CORVANTIX_PLUGIN=" + quote(pluginPath.string()));
  EXPECT_EQ(outcome.code, 0) << outcome.err;

  // Without either, corvantix.so beside the program.
  const fs::path alone = scratch / "alone";
  // The program is copied into a folder of its own, so that nothing lies beside it at first. The
  // first run has to fail and name the path it tried; the second succeeds once the plug-in has
  // been copied there.
  fs::create_directories(alone);
  fs::copy_file(program, alone / "corvantix");
  // The bit is added to whatever mode the copy has, since the program must be executable to be
  // started from here.
  fs::permissions(alone / "corvantix", fs::perms::owner_exec, fs::perm_options::add);
  // The third argument replaces the program that is run, and the empty environment argument sets
  // no plug-in path, so only the place beside the copy is left.
  outcome = run("about", "", alone / "corvantix");
  EXPECT_EQ(outcome.code, 1);
  EXPECT_NE(outcome.err.find((alone / "corvantix.so").string()), std::string::npos) << outcome.err;
  fs::copy_file(pluginPath, alone / "corvantix.so");
  outcome = run("about", "", alone / "corvantix");
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("Tawny Quince"), std::string::npos);
}

}  // namespace

}  // namespace corvantix
