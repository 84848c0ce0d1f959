// `cmake --install` into a scratch DESTDIR: the program runs from there with its own plug-in,
// the manual page renders cleanly and covers the help, bash completion offers commands, options
// and the terminology's parameter names.
#include <regex>
#include <set>

#include "tests/install/InstalledTree.h"

namespace corvantix::install_test {

namespace {

// Installs the built tree once into a scratch root and checks it from outside: by running the
// program, rendering the manual page and calling the bash completion from a script. The suite's
// set-up leaves the root folder and the install command's result in two statics, which must be
// filled before a test can resolve a path below the prefix. The manual page is held against the
// program's own --help, whose options and commands are parsed out and then searched for in the
// rendered text.
constexpr char kPrefix[] = "/usr/local";

// One installed tree serves all the tests here, so whatever a test writes below the root stays
// there until the suite ends.
class InstallTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root = new fs::path(scratchFolder("install"));
    // DESTDIR goes in front of the prefix, so with the root /tmp/corvantix-install-42 the files
    // land under /tmp/corvantix-install-42/usr/local and the real /usr/local is left alone.
    installed = shell("DESTDIR=" + quote(root->string()) + " " + quote(CMAKE_PROGRAM) + " --install " +
                      quote(BUILD_DIR) + " --prefix " + kPrefix);
  }
  static void TearDownTestSuite() {
    fs::remove_all(*root);
    delete root;
  }
  // A fatal failure in SetUp skips the test body, so after a failed install each test reports the
  // install's output instead of a missing file.
  void SetUp() override { ASSERT_EQ(installed.status, 0) << installed.output; }

  // relative_path() drops the leading slash; joining an absolute path with / would throw the root
  // away. place("bin") gives usr/local/bin below the root.
  static fs::path place(const std::string& relative) { return *root / fs::path(kPrefix).relative_path() / relative; }

  // Owned by the suite: allocated before the first test and deleted after the last, so it is valid
  // only in between.
  static fs::path* root;
  static Shell installed;
};

fs::path* InstallTest::root = nullptr;
Shell InstallTest::installed;

TEST_F(InstallTest, TheInstalledProgramRunsWithItsOwnPlugin) { expectProgramRuns(*root, kPrefix); }

#ifdef GIMP_BRIDGE_DIR
// GIMP looks for plug-ins for every user in its own folder only, whatever the prefix.
TEST_F(InstallTest, TheGimpBridgeGoesIntoGimpsFolderWithThePluginBesideIt) {
  const fs::path bridge = *root / fs::path(GIMP_BRIDGE_DIR).relative_path();
  EXPECT_TRUE(fs::exists(bridge / "corvantix-gimp")) << bridge;
  EXPECT_EQ(slurp(bridge / "corvantix.so"), slurp(place(std::string(PLUGIN_DIR) + "/corvantix.so")));
}
#endif

// The commands and options --help lists.
std::set<std::string> helpTerms() {
  const Shell help = shell(quote(BUILD_DIR "/bin/corvantix") + " --help");
  std::set<std::string> terms;
  // An option counts only at the start or after a space or a parenthesis, and group 2 leaves that
  // character out. A command is a lower-case word indented by exactly two spaces, so a line "
  // apply ..." gives "apply" and more deeply indented lines give nothing.
  const std::regex option("(^|[ (])(--[a-z-]+)"), command("\n  ([a-z]+) ");
  for (std::sregex_iterator at(help.output.begin(), help.output.end(), option), end; at != end; ++at)
    terms.insert((*at)[2]);
  // Only the block from "Commands:" to the first blank line is searched, which keeps other
  // indented lines out of the set. The text has a name because the regex iterators point into it
  // while the loop runs.
  const std::string commands = help.output.substr(help.output.find("Commands:"));
  for (std::sregex_iterator at(commands.begin(), commands.begin() + long(commands.find("\n\n")), command), end;
       at != end; ++at)
    terms.insert((*at)[1]);
  return terms;
}

TEST_F(InstallTest, TheManualPageRendersWithoutWarningsAndSaysWhatTheHelpSays) {
  const fs::path page = place(std::string(MAN_DIR) + "/man1/corvantix.1.gz");
  ASSERT_TRUE(fs::exists(page));
  // Warnings go to standard error, the page to standard output.
  const Shell warnings = shell("(MANWIDTH=80 man --warnings=w -l " + quote(page.string()) + " >/dev/null)");
  EXPECT_EQ(warnings.status, 0);
  EXPECT_EQ(warnings.output, "");
  // With -z groff formats the page but prints nothing, so any output at all is a warning.
  const Shell groffWarnings = shell("(groff -man -Tutf8 -ww -z " + quote(SOURCE_DIR "/docs/corvantix.1") + ")");
  EXPECT_EQ(groffWarnings.output, "");

  // The wide page keeps long phrases from being broken across lines, and col -b removes the
  // backspace overstriking that would split words for find().
  const Shell shown = shell("MANWIDTH=200 man -l " + quote(page.string()) + " | col -b");
  ASSERT_EQ(shown.status, 0) << shown.output;
  for (const char* part : {"NAME", "SYNOPSIS", "EXIT STATUS", "ENVIRONMENT", "FILES", "EXAMPLES", "CORVANTIX_PLUGIN",
                           "XDG_CACHE_HOME", "lib/corvantix/corvantix.so", "130", "apply holiday/*.jpg --out-dir"})
    EXPECT_NE(shown.output.find(part), std::string::npos) << part;
  const std::set<std::string> terms = helpTerms();
  // Without this check an empty or misread set would let the loop below pass with nothing
  // compared.
  EXPECT_TRUE(terms.count("--out-dir") && terms.count("--version") && terms.count("apply")) << "help not read";
  for (const std::string& term : terms) EXPECT_NE(shown.output.find(term), std::string::npos) << term;
}

TEST_F(InstallTest, BashCompletionOffersCommandsOptionsAndParameterNames) {
  const fs::path completion = place(std::string(DATA_DIR) + "/bash-completion/completions/corvantix");
  ASSERT_TRUE(fs::exists(completion));
  struct Case {
    const char* line;   // what the user typed, up to the cursor
    const char* words;  // as bash splits it: a quote keeps a word whole, '=' stands alone
    const char* offered;
  };
  // Each candidate is expected in its own brackets. No candidates at all shows as "[]", because
  // printf runs its format once even without arguments.
  const Case cases[] = {
      {"corvantix ap", "corvantix ap", "[apply]"},
      {"corvantix ", "corvantix ''", "[apply][render][animate][preset][catalog][params][about][help]"},
      {"corvantix apply in.png out.png --se", "corvantix apply in.png out.png --se", "[--set]"},
      {"corvantix apply in.png --out-dir o --for", "corvantix apply in.png --out-dir o --for", "[--format]"},
      {"corvantix apply in.png out.png --set sun\\ ra", "corvantix apply in.png out.png --set 'sun\\ ra'",
       "[sun\\ radius=]"},
      {"corvantix apply in.png out.png --set \"sun ra", "corvantix apply in.png out.png --set '\"sun ra'",
       "[sun radius=]"},
      {"corvantix apply in.png out.png --set spike\\ d", "corvantix apply in.png out.png --set 'spike\\ d'",
       "[spike\\ diffraction=][spike\\ detail=]"},
      {"corvantix apply in.png out.png --set glue=p", "corvantix apply in.png out.png --set glue = p",
       "[procedural\\ +][procedural\\ -][pin\\ light]"},
      {"corvantix apply in.png out.png --set \"sun type=e", "corvantix apply in.png out.png --set '\"sun type=e'",
       "[sun type=eclipse]"},
      {"corvantix apply in.png --out-dir o --format ", "corvantix apply in.png --out-dir o --format ''",
       "[png][tif][exr][jpg]"},
      {"corvantix animate a.r4u b.r4u --e", "corvantix animate a.r4u b.r4u --e", "[--ease]"},
      {"corvantix animate a.r4u b.r4u --ease i", "corvantix animate a.r4u b.r4u --ease i", "[in][in-out]"},
      // The plug-in named on the line is the one asked for its parameters.
      {"corvantix --plugin /nowhere.so apply a b --set s", "corvantix --plugin /nowhere.so apply a b --set s", "[]"},
  };
  // offered() stands in for readline: it fills the COMP_ variables and calls the completion
  // function directly, with the cursor at the end of the line and in the last word. For "corvantix
  // ap" that is COMP_POINT 12 and COMP_CWORD 1. The installed program's folder comes first in
  // PATH, so a corvantix run by name is the installed one.
  std::string script = "source /usr/share/bash-completion/bash_completion\nsource " + quote(completion.string()) +
                       "\nPATH=" + quote(place(BIN_DIR).string()) +
                       ":$PATH\n"
                       "compopt() { :; }\n"  // only a completion that readline started may call it
                       "offered() { COMP_LINE=$1; COMP_POINT=${#COMP_LINE}; shift; COMP_WORDS=(\"$@\");"
                       " COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMPREPLY=(); _corvantix;"
                       " printf '[%s]' \"${COMPREPLY[@]}\"; echo; }\n";
  // The line is quoted to arrive as one argument, while the words go in bare for bash to split.
  // Their own quotes keep a backslash or an empty last word intact.
  for (const Case& c : cases) script += std::string("offered ") + quote(c.line) + " " + c.words + "\n";
  const fs::path file = *root / "completion-test.bash";
  std::ofstream(file) << script;
  const Shell run = shell(alone("bash " + quote(file.string())));
  ASSERT_EQ(run.status, 0) << run.output;
  std::istringstream lines(run.output);
  // Answers are matched to cases by position, one line each, so any stray line, standard error
  // included, would shift all that follow.
  for (const Case& c : cases) {
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, c.offered) << c.line;
  }
}

}  // namespace

}  // namespace corvantix::install_test
