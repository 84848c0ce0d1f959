// Every row of the settings parameter table through each route a value travels: the settings
// file, the descriptor the plug-in records at Finish and reads at the next Start, an action
// file of the command line and its --set. Each parameter takes a value unlike its default and
// must come back exactly.
#include <map>
#include <string>
#include <type_traits>
#include <variant>

#include <nlohmann/json.hpp>

#include "hosts/imagefiles/ImageFiles.h"
#include "pluginapi/ResourceFormat.h"
#include "resources/ScriptingParameterTable.h"
#include "settings/ParameterTable.h"
#include "settings/SettingsDefaults.h"
#include "settings/SettingsFile.h"
#include "tests/cli/CliFixture.h"
#include "tests/entry/EntryFixture.h"
#include "tests/settings/SettingsTestSupport.h"

namespace corvantix::hosts {

namespace {

using nlohmann::json;

bool isReal(const SettingsParameter& p) {
  return p.type == ParameterType::direction || p.type == ParameterType::centre;
}

// A value in the parameter's range other than its default, as the user sees it, varied with
// the row's index. Reals step by what files carry exactly: directions are kept in hundredths,
// the centre in 65536ths.
double probeValue(const SettingsParameter& p, std::size_t index) {
  const double defaultValue = p.defaultValue.value_or(p.range.low - 1);
  if (isReal(p)) {
    const double step = p.type == ParameterType::direction ? 0.25 : 0.125;
    const auto inside = std::size_t((p.range.high - p.range.low) / step) - 1;
    for (std::size_t k = index;; ++k) {
      const double value = p.range.low + step * double(1 + k % inside);
      if (value != defaultValue) return value;
    }
  }
  const auto low = int64_t(p.range.low), span = int64_t(p.range.high) - low + 1;
  for (int64_t step = 7 * int64_t(index) + 3;; ++step) {
    const auto value = double(low + step % span);
    if (value != defaultValue) return value;
  }
}

// The field as the user sees it: a colour channel as its high byte.
double fieldValue(const SettingsRecord& s, const SettingsParameter& p) {
  return std::visit(
      [&](auto member) -> double {
        const auto value = s.*member;
        if constexpr (std::is_same_v<decltype(value), const uint16_t>)
          return value >> 8;
        else
          return value;
      },
      p.field);
}

void setField(SettingsRecord& s, const SettingsParameter& p, double value) {
  std::visit(
      [&](auto member) {
        using Value = std::remove_reference_t<decltype(s.*member)>;
        if constexpr (std::is_same_v<Value, uint16_t>)
          s.*member = uint16_t(int32_t(value) << 8);
        else
          s.*member = Value(value);
      },
      p.field);
}

const ScriptingEnumeration* enumerationOf(const SettingsParameter& p) {
  for (const ScriptingParameter& scripting : kScriptingParameters)
    if (scripting.key == p.key) return scriptingEnumeration(scripting.terminologyType);
  return nullptr;
}

// The value as an action file holds it.
json actionValue(const SettingsParameter& p, double value) {
  if (const ScriptingEnumeration* enumeration = enumerationOf(p))
    return keyText(enumeration->enumerators[std::size_t(value) - 1].code);
  if (p.type == ParameterType::flag) return value != 0;
  if (isReal(p)) return value;
  return int32_t(value);
}

// The value as --set takes it: enumerations by name.
std::string setText(const SettingsParameter& p, double value) {
  if (const ScriptingEnumeration* enumeration = enumerationOf(p))
    return std::string(enumeration->enumerators[std::size_t(value) - 1].name);
  if (p.type == ParameterType::flag) return value != 0 ? "true" : "false";
  if (isReal(p)) return json(value).dump();
  return std::to_string(int32_t(value));
}

std::string keyOf(const SettingsParameter& p) { return keyText(p.key); }

// What each row is called in a failure: its key, or for values files alone carry, its place.
std::string rowName(const SettingsParameter& p) {
  return p.key ? "'" + keyOf(p) + "' " + std::string(p.name) : "file position " + std::to_string(p.filePosition);
}

using ParameterTableFile = ScratchFolderTest;

TEST_F(ParameterTableFile, EveryParameterRoundTripsThroughASettingsFile) {
  const std::string file = path("probe.r4u");
  SettingsRecord written{};
  prepareSettings(written);
  for (std::size_t i = 0; i < kSettingsParameters.size(); ++i)
    setField(written, kSettingsParameters[i], probeValue(kSettingsParameters[i], i));
  ASSERT_EQ(writeSettingsFile(file.c_str(), LinkPolicy::follow, written, nullptr), 0);

  SettingsRecord read{};
  prepareSettings(read);
  ASSERT_EQ(readSettingsFile(file.c_str(), LinkPolicy::follow, kReadSettingsValues, read, {nullptr, nullptr, nullptr}),
            0);
  for (std::size_t i = 0; i < kSettingsParameters.size(); ++i) {
    const SettingsParameter& p = kSettingsParameters[i];
    EXPECT_EQ(fieldValue(read, p), probeValue(p, i)) << rowName(p);
  }
}

using ParameterTableDescriptor = EntryTest;

TEST_F(ParameterTableDescriptor, EveryScriptingParameterIsRecordedAndReadBack) {
  ASSERT_EQ(call(kPiSelectorPrepare), kPiNoError);
  ASSERT_EQ(call(kPiSelectorStart), kPiNoError);
  for (std::size_t i = 0; i < kSettingsParameters.size(); ++i)
    if (kSettingsParameters[i].key)
      setField(*settings(), kSettingsParameters[i], probeValue(kSettingsParameters[i], i));
  ASSERT_EQ(call(kPiSelectorFinish), kPiNoError);
  ASSERT_TRUE(engineDescriptor(*engine));

  ASSERT_EQ(call(kPiSelectorPrepare), kPiNoError);  // back to the defaults
  ASSERT_EQ(call(kPiSelectorStart), kPiNoError);    // then the recorded values over them
  for (std::size_t i = 0; i < kSettingsParameters.size(); ++i) {
    const SettingsParameter& p = kSettingsParameters[i];
    if (!p.key) continue;
    EXPECT_EQ(fieldValue(*settings(), p), probeValue(p, i)) << rowName(p);
  }
}

class ParameterTableCommandLine : public cli_test::CliFixture {
 protected:
  void SetUp() override {
    CliFixture::SetUp();
    if (HasFatalFailure()) return;
    std::string error;
    ASSERT_TRUE(writeImageFile((work() / "in.png").string(), makeDocument(4, 4, kPiModeRgb), error)) << error;
  }

  std::map<std::string, json> recordedValues(const std::string& name) const {
    const json action = json::parse(cli_test::slurp(work() / name));
    std::map<std::string, json> values;
    for (const json& parameter : action["parameters"]) values[parameter["key"]] = parameter["value"];
    return values;
  }
};

// One run sets every value with --set; its record, replayed as an action from the defaults,
// must give them all back.
TEST_F(ParameterTableCommandLine, EveryScriptingParameterRoundTripsThroughSetAndAnActionFile) {
  std::string sets;
  for (std::size_t i = 0; i < kSettingsParameters.size(); ++i) {
    const SettingsParameter& p = kSettingsParameters[i];
    if (p.key) sets += " --set " + cli_test::quote(std::string(p.name) + "=" + setText(p, probeValue(p, i)));
  }
  cli_test::Outcome outcome = run("apply in.png s.png --record s.json " + withPlugin() + sets);
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  const std::map<std::string, json> set = recordedValues("s.json");
  ASSERT_EQ(set.size(), kScriptingParameterCount);
  for (std::size_t i = 0; i < kSettingsParameters.size(); ++i) {
    const SettingsParameter& p = kSettingsParameters[i];
    if (!p.key) continue;
    ASSERT_TRUE(set.count(keyOf(p))) << rowName(p);
    EXPECT_EQ(set.at(keyOf(p)), actionValue(p, probeValue(p, i))) << "--set " << rowName(p);
  }

  outcome = run("apply in.png a.png --action s.json --record a.json " + withPlugin());
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_EQ(recordedValues("a.json"), set);
}

}  // namespace

}  // namespace corvantix::hosts
