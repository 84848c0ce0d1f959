// The corvantix program as a user runs it: exit codes and what it prints.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int code = -1;
  std::string out, err;
};

std::string slurp(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string quote(const std::string& text) { return "'" + text + "'"; }

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* plugin = std::getenv("CORVANTIX_PLUGIN");
    ASSERT_TRUE(plugin) << "CORVANTIX_PLUGIN must be set";
    pluginPath = plugin;
    // The program is built beside the plug-in.
    const char* bin = std::getenv("CORVANTIX_BIN");
    program = (bin ? fs::path(bin) : pluginPath.parent_path()) / "corvantix";
    scratch = fs::temp_directory_path() / ("corvantix-cli-" + std::to_string(getpid()));
    fs::create_directories(scratch);
  }
  void TearDown() override { fs::remove_all(scratch); }

  // Runs the program with these arguments; `environment` is prefixed as VAR=value words, and
  // CORVANTIX_PLUGIN is removed from the inherited environment first.
  Outcome run(const std::string& arguments, const std::string& environment = "",
              const fs::path& executable = {}) const {
    const fs::path out = scratch / "out", err = scratch / "err";
    const std::string command = "env -u CORVANTIX_PLUGIN " + environment + " " +
                                quote((executable.empty() ? program : executable).string()) + " " + arguments +
                                " >" + quote(out.string()) + " 2>" + quote(err.string());
    const int status = std::system(command.c_str());
    Outcome outcome;
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = slurp(out);
    outcome.err = slurp(err);
    return outcome;
  }
  std::string withPlugin() const { return "--plugin " + quote(pluginPath); }

  fs::path program, pluginPath, scratch;
};

TEST_F(CliTest, HelpTeachesCommandsOptionsExitCodesAndExamples) {
  for (const char* asked : {"--help", "-h", "help"}) {
    const Outcome outcome = run(asked);
    EXPECT_EQ(outcome.code, 0) << asked;
    for (const char* part : {"Commands:", "about", "params", "--plugin PATH", "CORVANTIX_PLUGIN", "Exit codes:",
                             "130", "Examples:"})
      EXPECT_NE(outcome.out.find(part), std::string::npos) << asked << " lacks " << part;
    EXPECT_EQ(outcome.err, "");
  }
}

TEST_F(CliTest, AboutShowsNameCategoryAndVersion) {
  const Outcome outcome = run("about " + withPlugin());
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "name:     Corvantix...\ncategory: Tawny Quince\nversion:  4.0\n");
}

TEST_F(CliTest, ParamsListsEveryParameterAsTheTerminologyGivesIt) {
  const Outcome outcome = run(withPlugin() + " params");
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  std::istringstream lines(outcome.out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 1u + 49u);
  EXPECT_EQ(rows[1], "'0001'  'long'  \"sun red\"");
  EXPECT_EQ(rows[35], "'suky'  'suty'  \"sun type\" = \"normal\", \"flat\", \"eclipse\"");
  EXPECT_EQ(rows[41], "'0041'  'long'  \"spike detail \"");
  EXPECT_EQ(rows[49], "'0051'  'doub'  \"Y center\"");
  EXPECT_NE(rows[36].find("\"glue\" = \"normal\", \"procedural +\", \"procedural -\""), std::string::npos);
  EXPECT_NE(rows[36].find("\"linear light\", \"pin light\""), std::string::npos);
}

TEST_F(CliTest, BadUsageExitsWithTwo) {
  struct Case {
    const char* arguments;
    const char* message;
  };
  const Case cases[] = {
      {"", "no command given"},
      {"paint", "unknown command paint"},
      {"--colour about", "unknown option --colour"},
      {"about --plugin", "--plugin needs a path"},
      {"about params", "unexpected argument params"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.code, 2) << c.arguments;
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << c.arguments << ": " << outcome.err;
    EXPECT_NE(outcome.err.find("--help"), std::string::npos);
  }
}

TEST_F(CliTest, ABrokenPluginFileIsReportedByNameWithOne) {
  std::ifstream in(pluginPath, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const fs::path truncated = scratch / "truncated.so";
  std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 3);
  const fs::path missing = scratch / "missing.so";
  for (const fs::path& path : {truncated, missing}) {
    for (const char* command : {"about", "params"}) {
      const Outcome outcome = run(std::string(command) + " --plugin " + quote(path.string()));
      EXPECT_EQ(outcome.code, 1) << path << " " << command;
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
  outcome = run("about", "CORVANTIX_PLUGIN=" + quote(missing.string()));
  EXPECT_EQ(outcome.code, 1);
  EXPECT_NE(outcome.err.find(missing.string()), std::string::npos) << outcome.err;
  outcome = run("about", "CORVANTIX_PLUGIN=" + quote(pluginPath.string()));
  EXPECT_EQ(outcome.code, 0) << outcome.err;

  // Without either, corvantix.so beside the program.
  const fs::path alone = scratch / "alone";
  fs::create_directories(alone);
  fs::copy_file(program, alone / "corvantix");
  fs::permissions(alone / "corvantix", fs::perms::owner_exec, fs::perm_options::add);
  outcome = run("about", "", alone / "corvantix");
  EXPECT_EQ(outcome.code, 1);
  EXPECT_NE(outcome.err.find((alone / "corvantix.so").string()), std::string::npos) << outcome.err;
  fs::copy_file(pluginPath, alone / "corvantix.so");
  outcome = run("about", "", alone / "corvantix");
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("Tawny Quince"), std::string::npos);
}

}  // namespace
