// The plug-in's resources decode to what the filter declares, and malformed resources give
// an error instead of a crash.
#include <gtest/gtest.h>

#include <cstring>

#include "pluginapi/ResourceFormat.h"
#include "pluginapi/ResourceWriter.h"
#include "resources/PluginResources.h"

namespace corvantix {

namespace {

// Gives a test its own bytes to overwrite or lengthen, since the encoded resource is constant.
std::vector<uint8_t> copyOf(std::span<const uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

// Overwrites four bytes, lowest byte first, matching the byte order of the encoded resources: 1000
// (0x3E8) becomes E8 03 00 00. There is no bounds check, so at + 3 must lie inside the vector.
void setU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

TEST(PropertyListResource, DecodesToTheFiltersDeclaration) {
  PropertyList list;
  std::string error;
  // A failed decode ends the test here, since the fields below would mean nothing; the decoder's
  // own message is printed.
  ASSERT_TRUE(decodePropertyList(propertyListResource(), list, error)) << error;
  EXPECT_EQ(list.kind, piKey("8BFM"));
  EXPECT_EQ(list.name, "Corvantix...");
  EXPECT_EQ(list.category, "Tawny Quince");
  EXPECT_TRUE(list.hasVersion);
  EXPECT_EQ(list.versionMajor, 4);
  EXPECT_EQ(list.versionMinor, 0);
  EXPECT_EQ(list.entryPoint, "PluginMain");
  ASSERT_TRUE(list.hasTerminology);
  EXPECT_EQ(list.terminology.version, 0);
  EXPECT_EQ(list.terminology.classId, piKey("Tcvx"));
  EXPECT_EQ(list.terminology.eventId, piKey("Tcvx"));
  EXPECT_EQ(list.terminology.resourceId, 16000);
  EXPECT_EQ(list.terminology.scope, "Tawny Quince Corvantix");
  // Bits 1 and 3 together make the mask 2 + 8 = 10.
  EXPECT_EQ(list.supportedModes, (1u << 1) | (1u << 3));
  ASSERT_EQ(list.enableInfo.size(), 2u);
  EXPECT_EQ(list.enableInfo[0], "in (PSHOP_ImageMode, RGBMode, GrayScaleMode, RGB48Mode, Gray16Mode) ");
  // The two literals join into one string. The comparison is exact, so the double space after !=
  // and the space at the end count as well.
  EXPECT_EQ(list.enableInfo[1],
            "( in (PSHOP_ImageMode, RGBMode, GrayScaleMode, RGB48Mode, Gray16Mode, Gray32Mode, RGB96Mode) ) && "
            "(PSHOP_ImageMode !=  MultichannelMode) ");
  ASSERT_EQ(list.filterCases.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    // Cases 1 to 3 expect first flags of 1, cases 4 to 7 expect 3, which is the same bit plus the
    // next one up. The index i starts at 0, hence the i + 1 in the message.
    const uint8_t flags = i < 3 ? 1 : 3;
    const FilterCaseInfo& info = list.filterCases[i];
    EXPECT_EQ(std::vector<int>({info.inputHandling, info.outputHandling, info.flags1, info.flags2}),
              std::vector<int>({1, 1, flags, 0}))
        << "filter case " << i + 1;
  }
}

TEST(PropertyListResource, StoresTheKindAsTheBytesMFB8) {
  const auto bytes = propertyListResource();
  // header, property count, then the first property: key 'kind', length 4, value
  ASSERT_GT(bytes.size(), 32u);
  // The header takes 16 bytes and the count 4, so the first key is at 20, its length at 24 and its
  // value at 28. Codes are stored lowest byte first, which turns 'kind' into "dnik" and '8BFM'
  // into "MFB8". The size check above keeps the last comparison, bytes 28 to 31, inside the
  // resource.
  EXPECT_EQ(std::memcmp(bytes.data(), "CVRS", 4), 0);
  EXPECT_EQ(std::memcmp(bytes.data() + 20, "dnik", 4), 0);
  EXPECT_EQ(std::memcmp(bytes.data() + 28, "MFB8", 4), 0);
}

TEST(TerminologyResource, DescribesOneEventWithTheParameterTable) {
  Terminology terminology;
  std::string error;
  ASSERT_TRUE(decodeTerminology(terminologyResource(), terminology, error)) << error;
  EXPECT_EQ(terminology.leading, 1);
  EXPECT_EQ(terminology.formatMajor, 1);
  EXPECT_EQ(terminology.formatMinor, 0);
  EXPECT_EQ(terminology.language, 0);
  EXPECT_EQ(terminology.script, 0);
  // The counts are asserted, not just expected, because the element is indexed right afterwards.
  ASSERT_EQ(terminology.suites.size(), 1u);
  const TerminologySuite& suite = terminology.suites[0];
  EXPECT_EQ(suite.name, "Tawny Quince");
  EXPECT_EQ(suite.description, "Corvantix");
  EXPECT_EQ(suite.id, piKey("Tcvx"));
  EXPECT_EQ(suite.level, 1);
  EXPECT_EQ(suite.version, 1);
  ASSERT_EQ(suite.events.size(), 1u);
  const TerminologyEvent& event = suite.events[0];
  EXPECT_EQ(event.name, "Corvantix");
  EXPECT_EQ(event.description, "Draws fantasy suns");
  EXPECT_EQ(event.classId, piKey("Tcvx"));
  EXPECT_EQ(event.eventId, piKey("Tcvx"));
  EXPECT_EQ(event.replyType, piKey("null"));
  EXPECT_EQ(event.replyFlags, 0);
  EXPECT_EQ(event.directType, piKey("#ImR"));
  EXPECT_EQ(event.directDescription, "");
  EXPECT_EQ(event.directFlags, 0xB000);

  // Written out here from the parameter list the filter publishes, independently of the table.
  struct Expected {
    const char* name;
    const char* key;
    const char* type;
  };
  // The order matters, because entries are compared by index. The keys are not a plain sequence:
  // suky and sgky stand between 0034 and 0037, and 0044 and 0047 do not occur. Names are compared
  // exactly, so the space at the end of "spike detail " belongs to the expected value.
  const Expected expected[] = {
      {"sun red", "0001", "long"},           {"sun green", "0002", "long"},        {"sun blue", "0003", "long"},
      {"flare red", "0004", "long"},         {"flare green", "0005", "long"},      {"flare blue", "0006", "long"},
      {"halo red", "0007", "long"},          {"halo green", "0008", "long"},       {"halo blue", "0009", "long"},
      {"spike brightness", "0010", "long"},  {"spike width", "0011", "long"},      {"spike radius", "0012", "long"},
      {"spike count", "0013", "long"},       {"sun radius", "0014", "long"},       {"sun cold/hot", "0015", "long"},
      {"sun smear", "0016", "long"},         {"sun swirl size", "0017", "long"},   {"sun swirl count", "0018", "long"},
      {"sun detail", "0019", "long"},        {"spike gamma", "0020", "long"},      {"vortices", "0021", "long"},
      {"monopoles", "0022", "long"},         {"halo radius", "0023", "long"},      {"halo brightness", "0024", "long"},
      {"bow radius", "0025", "long"},        {"bow width", "0026", "long"},        {"bow brightness", "0027", "long"},
      {"flare width", "0028", "long"},       {"flare count", "0029", "long"},      {"spike red", "0030", "long"},
      {"spike green", "0031", "long"},       {"spike blue", "0032", "long"},       {"bow smear", "0033", "long"},
      {"flare radius", "0034", "long"},      {"sun type", "suky", "suty"},         {"glue", "sgky", "sgty"},
      {"master brightness", "0037", "long"}, {"flare detail", "0038", "long"},     {"flip bow", "0039", "long"},
      {"spike diffraction", "0040", "long"}, {"spike detail ", "0041", "long"},    {"flare X", "0042", "long"},
      {"flare Y", "0043", "long"},           {"spike X", "0045", "long"},          {"spike Y", "0046", "long"},
      {"random seed", "0048", "long"},       {"flare brightness", "0049", "long"}, {"X center", "0050", "doub"},
      {"Y center", "0051", "doub"},
  };
  ASSERT_EQ(event.parameters.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const TerminologyParameter& parameter = event.parameters[i];
    // Converting to std::string compares the characters; comparing the two const char pointers
    // would compare addresses. The two enumerated parameters expect 0xA000, the common 0x8000 with
    // 0x2000 added.
    const bool enumerated = std::string(expected[i].key) == "suky" || std::string(expected[i].key) == "sgky";
    EXPECT_EQ(parameter.name, expected[i].name);
    EXPECT_EQ(parameter.description, expected[i].name);
    EXPECT_EQ(keyText(parameter.key), expected[i].key);
    EXPECT_EQ(keyText(parameter.type), expected[i].type);
    EXPECT_EQ(parameter.flags, enumerated ? 0xA000 : 0x8000) << expected[i].name;
  }

  ASSERT_EQ(suite.enumerations.size(), 2u);
  EXPECT_EQ(suite.enumerations[0].type, piKey("suty"));
  std::vector<std::string> sunTypes;
  // Joining code and name into one text lets a single vector comparison check the codes, the
  // names, their order and their number.
  for (const auto& enumerator : suite.enumerations[0].enumerators) {
    sunTypes.push_back(keyText(enumerator.code) + "=" + enumerator.name);
    EXPECT_EQ(enumerator.description, enumerator.name);
  }
  EXPECT_EQ(sunTypes, (std::vector<std::string>{"su01=normal", "su02=flat", "su03=eclipse"}));
  EXPECT_EQ(suite.enumerations[1].type, piKey("sgty"));
  ASSERT_EQ(suite.enumerations[1].enumerators.size(), 19u);
  // Indices start at 0 and codes at 1, so index 13 holds sg14. The asserted size of 19 makes index
  // 18 the last one.
  EXPECT_EQ(keyText(suite.enumerations[1].enumerators[13].code), "sg14");
  EXPECT_EQ(suite.enumerations[1].enumerators[13].name, "superlay");
  EXPECT_EQ(suite.enumerations[1].enumerators[18].name, "pin light");
}

TEST(ResourceDecoding, EveryTruncationIsAnErrorNotACrash) {
  for (auto resource : {propertyListResource(), terminologyResource()}) {
    // Runs from the empty prefix up to one byte short of the whole resource; the full length is
    // left out because there one of the decoders succeeds.
    for (size_t length = 0; length < resource.size(); ++length) {
      PropertyList list;
      Terminology terminology;
      std::string error;
      const auto prefix = resource.first(length);
      // Both decoders get each prefix, whichever type the resource has. The condition is false
      // only if both refuse, so one wrong acceptance fails the test.
      EXPECT_FALSE(decodePropertyList(prefix, list, error) || decodeTerminology(prefix, terminology, error))
          << "prefix of " << length << " bytes";
      EXPECT_FALSE(error.empty());
    }
  }
}

// A small property list written with the same writer, so corruptions can aim at known offsets:
// header 0..15, count 16..19, 'name' key 20..23, length 24..27, text length 28..29, "Sun" 30..32,
// padding 33..35, then an unknown property 'zzzz' (a text "ab") with its key at 36.
constexpr auto kSmallList = encodeResource<kResourcePropertyList, 7>([](auto& out) {
  // This count must match the number of putProperty calls below. The "property count" case raises
  // it to 3, and the decoder then looks for a third key where the data has ended.
  putU32(out, 2);
  putProperty(out, kPropertyName, [](auto& v) { putText(v, "Sun"); });
  putProperty(out, piKey("zzzz"), [](auto& v) { putText(v, "ab"); });
});

TEST(ResourceDecoding, UnknownPropertiesAreSkipped) {
  PropertyList list;
  std::string error;
  // The list still decodes with a key the decoder does not know, and the known property before it
  // keeps its value.
  ASSERT_TRUE(decodePropertyList(kSmallList, list, error)) << error;
  EXPECT_EQ(list.name, "Sun");
  ResourceHeader header;
  ASSERT_TRUE(decodeResourceHeader(kSmallList, header, error));
  // The id is the second template argument given to encodeResource.
  EXPECT_EQ(header.id, 7);
  EXPECT_EQ(header.type, piKey("PiPL"));
  // The body length leaves out the 16 bytes of the header itself. The "body length" case relies on
  // this field being checked against the real size.
  EXPECT_EQ(header.bodyLength, kSmallList.size() - 16);
}

TEST(ResourceDecoding, CorruptionsNameWhatIsWrong) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*corrupt)(std::vector<uint8_t>&);
    const char* message;
  };
  // Each case damages one thing and names a part of the message it must cause. The property length
  // 0xFFFFFFF0 is close to the 32-bit limit: added to the value's offset 28 in 32 bits it would
  // wrap to 12 and look in range, so the decoder has to refuse it without such a sum. Setting
  // b[28] to 200 changes the low byte of the text length, which was 3.
  const Case cases[] = {
      {"magic", [](auto& b) { b[0] = 'X'; }, "CVRS"},
      {"encoding version", [](auto& b) { b[4] = 9; }, "encoding version 9"},
      {"resource type", [](auto& b) { setU32(b, 8, piKey("aete")); }, "resource type aete"},
      {"body length", [](auto& b) { setU32(b, 12, 1000); }, "header says 1000"},
      {"property count", [](auto& b) { setU32(b, 16, 3); }, "truncated property key"},
      {"property length", [](auto& b) { setU32(b, 24, 0xFFFFFFF0u); }, "truncated property value"},
      {"text length", [](auto& b) { b[28] = 200; }, "truncated name"},
      {"text shorter than value", [](auto& b) { b[28] = 1; }, "stray bytes"},
      {"duplicate property", [](auto& b) { setU32(b, 36, piKey("name")); }, "property name appears twice"},
      {"stray bytes",
       [](auto& b) {
         // The byte is added first and the header's body length is then raised to match. Otherwise
         // the length check would refuse the list before the check for leftover bytes is reached.
         b.push_back(0);
         setU32(b, 12, uint32_t(b.size() - 16));
       },
       "stray bytes after the property list"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one corruption from hiding the next.
    std::vector<uint8_t> bytes = copyOf(kSmallList);
    c.corrupt(bytes);
    PropertyList list;
    std::string error;
    EXPECT_FALSE(decodePropertyList(bytes, list, error)) << c.what;
    // Searching for a part of the message proves that the intended check refused the list, not
    // merely some check.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

TEST(ResourceDecoding, TerminologyWithClassesIsRefused) {
  // A suite without events whose class count is 1.
  constexpr auto withClass = encodeResource<kResourceTerminology, 1>([](auto& out) {
    // The leading fields in order: leading 1, format 1.0, language 0, script 0, then one suite
    // with its name, description, id, level and version.
    putU16(out, 1);
    putU8(out, 1);
    putU8(out, 0);
    putI16(out, 0);
    putI16(out, 0);
    putU16(out, 1);
    putText(out, "s");
    putText(out, "d");
    putCode(out, piKey("Tcvx"));
    putI16(out, 1);
    putI16(out, 1);
    putU16(out, 0);  // events
    // No class data follows this count. The refusal must therefore come from the count itself, and
    // the message must mention classes rather than, say, truncated data.
    putU16(out, 1);  // one class
    putU16(out, 0);
    putU16(out, 0);
  });
  Terminology terminology;
  std::string error;
  EXPECT_FALSE(decodeTerminology(withClass, terminology, error));
  EXPECT_NE(error.find("classes"), std::string::npos) << error;
}

}  // namespace

}  // namespace corvantix
