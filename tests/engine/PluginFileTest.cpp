// Reading the built plug-in's file the way a host discovers it, and refusing broken copies.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <unistd.h>

#include "hosts/engine/ElfSections.h"
#include "hosts/engine/PluginFile.h"

namespace corvantix::hosts {

namespace {

// An unset variable becomes an empty string, because building a std::string from a null pointer is
// undefined. SetUp turns the empty path into a readable failure.
std::string pluginPath() {
  const char* path = std::getenv("CORVANTIX_PLUGIN");
  return path ? path : "";
}

// A file that cannot be opened gives an empty vector, which the size check in SetUp catches.
std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The process id keeps test processes running at the same time from overwriting each other's
// copies. The caller removes the file.
std::string writeCopy(const std::vector<uint8_t>& bytes, const std::string& name) {
  auto path =
      (std::filesystem::temp_directory_path() / ("corvantix-" + std::to_string(getpid()) + "-" + name)).string();
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // anyone reads the path.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

// Reads count bytes, at most 8, lowest byte first: 34 12 gives 0x1234. The range must lie inside
// the vector.
uint64_t little(const std::vector<uint8_t>& bytes, size_t at, size_t count) {
  uint64_t value = 0;
  for (size_t i = 0; i < count; ++i) value |= uint64_t(bytes[at + i]) << (8 * i);
  return value;
}

// The reverse of little: only the low count bytes of value are stored, in place, so the file keeps
// its length.
void setLittle(std::vector<uint8_t>& bytes, size_t at, size_t count, uint64_t value) {
  for (size_t i = 0; i < count; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
}

class PluginFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(pluginPath().empty()) << "CORVANTIX_PLUGIN is not set";
    original = readBytes(pluginPath());
    // An ELF64 header is 64 bytes, so the fixed header offsets read below lie within the data.
    ASSERT_GT(original.size(), 64u);
  }
  // File offset of the section name strings, found by walking the table by hand.
  size_t namesOffset() const {
    // 0x28 holds the offset of the section table and 0x3e the index of the section that stores the
    // names. Each section header is 64 bytes, with the section's file offset at byte 24.
    const uint64_t names = little(original, 0x28, 8) + little(original, 0x3e, 2) * 64;
    return size_t(little(original, size_t(names) + 24, 8));
  }
  // Returns the file offset of the header, or 0 when there is no such section. Zero cannot be a
  // real result, since the ELF header sits there.
  size_t sectionHeaderOffset(const std::string& name) const {
    const uint64_t table = little(original, 0x28, 8);
    const uint64_t count = little(original, 0x3c, 2);
    for (uint64_t i = 0; i < count; ++i) {
      const size_t header = size_t(table + i * 64);
      // The first 4 bytes of a section header are an offset into the name strings, which end in a
      // zero byte and so compare as C strings.
      if (name == reinterpret_cast<const char*>(original.data() + namesOffset() + little(original, header, 4)))
        return header;
    }
    return 0;
  }
  // The built plug-in's bytes. Tests damage copies of it, never this vector.
  std::vector<uint8_t> original;
};

TEST_F(PluginFileTest, TheBuiltPluginCarriesBothResources) {
  PluginFile plugin;
  std::string error;
  ASSERT_TRUE(readPluginFile(pluginPath(), plugin, error)) << error;
  EXPECT_EQ(plugin.path, pluginPath());
  EXPECT_EQ(plugin.properties.kind, piKey("8BFM"));
  EXPECT_EQ(plugin.properties.name, "Corvantix...");
  EXPECT_EQ(plugin.properties.category, "Tawny Quince");
  EXPECT_EQ(plugin.properties.entryPoint, "PluginMain");
  EXPECT_EQ(plugin.properties.enableInfo.size(), 2u);
  // The sizes are asserted, not just expected, because the lines after them index the first
  // element.
  ASSERT_EQ(plugin.terminology.suites.size(), 1u);
  ASSERT_EQ(plugin.terminology.suites[0].events.size(), 1u);
  EXPECT_EQ(plugin.terminology.suites[0].events[0].parameters.size(), 49u);

  std::vector<ElfSection> sections;
  ASSERT_TRUE(readElfSections(original, sections, error)) << error;
  int resources = 0;
  // rfind with position 0 matches only at the start of the name, so this counts the sections with
  // that prefix.
  for (const ElfSection& section : sections) resources += section.name.rfind(".rsrc.", 0) == 0;
  EXPECT_EQ(resources, 2);
}

TEST_F(PluginFileTest, TruncatedCopiesAreErrorsThatNameTheFile) {
  const size_t resource = size_t(little(original, sectionHeaderOffset(".rsrc.aete.16000") + 24, 8));
  // The lengths end before, inside and right after the 64-byte ELF header, then inside the
  // resource data, halfway through the file and one byte short of its end.
  for (size_t length : {size_t(0), size_t(4), size_t(63), size_t(64), size_t(4096), resource + 10, original.size() / 2,
                        original.size() - 1}) {
    const std::string path = writeCopy({original.begin(), original.begin() + std::ptrdiff_t(length)}, "truncated.so");
    PluginFile plugin;
    std::string error;
    EXPECT_FALSE(readPluginFile(path, plugin, error)) << length << " bytes";
    // Every error must begin with the path of the file it is about.
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    std::filesystem::remove(path);
  }
}

TEST_F(PluginFileTest, CorruptCopiesAreErrors) {
  struct Case {
    // Each case damages one field and names a fragment its error must contain, so a copy refused
    // for some other reason does not pass.
    const char* what;
    std::function<void(std::vector<uint8_t>&)> corrupt;
    const char* message;
  };
  const size_t aete = sectionHeaderOffset(".rsrc.aete.16000");
  const size_t pipl = sectionHeaderOffset(".rsrc.PiPL.16000");
  // Zero means the section was not found; the cases would then overwrite the ELF header instead.
  ASSERT_NE(aete, 0u);
  ASSERT_NE(pipl, 0u);
  const size_t piplData = size_t(little(original, pipl + 24, 8));
  const size_t piplName = namesOffset() + size_t(little(original, pipl, 4));
  // The huge offset and size test range checks where plain addition could overflow: the table
  // offset is within 9 bytes of 2^64. Changing byte 7 of the name makes it .rsrc.PXPL.16000, so
  // the section stays valid but is no longer found. The XOR changes the byte whatever its value
  // was.
  const Case cases[] = {
      {"magic", [](auto& b) { b[1] = 'X'; }, "not an ELF file"},
      {"32-bit class", [](auto& b) { b[4] = 1; }, "64-bit little-endian"},
      {"section table offset", [](auto& b) { setLittle(b, 0x28, 8, ~uint64_t(0) - 8); }, "section table"},
      {"section header size", [](auto& b) { setLittle(b, 0x3a, 2, 40); }, "section header size"},
      {"name table index", [](auto& b) { setLittle(b, 0x3e, 2, 0xfff0); }, "out of range"},
      {"section size", [&](auto& b) { setLittle(b, aete + 32, 8, uint64_t(1) << 62); }, "runs past the end"},
      {"section name", [&](auto& b) { setLittle(b, aete, 4, 0x7fffffff); }, "outside the section name table"},
      {"missing property list", [&](auto& b) { b[piplName + 7] = 'X'; }, "no property list (section .rsrc.PiPL.16000)"},
      {"resource bytes", [&](auto& b) { b[piplData + 16] ^= 0x40; }, "corrupt property list"},
  };
  for (const Case& c : cases) {
    // A new copy each round, so that damage from one case does not carry over to the next.
    std::vector<uint8_t> bytes = original;
    c.corrupt(bytes);
    const std::string path = writeCopy(bytes, "corrupt.so");
    PluginFile plugin;
    std::string error;
    EXPECT_FALSE(readPluginFile(path, plugin, error)) << c.what;
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    std::filesystem::remove(path);
  }
}

TEST_F(PluginFileTest, AMissingFileIsAnError) {
  PluginFile plugin;
  std::string error;
  EXPECT_FALSE(readPluginFile("/nonexistent/corvantix.so", plugin, error));
  // The system's own reason must be part of the message, not only the path.
  EXPECT_NE(error.find("/nonexistent/corvantix.so: cannot read the plug-in (No such file or directory)"),
            std::string::npos)
      << error;
}

TEST(PluginExports, PluginMainIsTheOnlyDefinedDynamicSymbol) {
  ASSERT_NE(std::getenv("CORVANTIX_PLUGIN"), nullptr);
  // The quotes keep a path with spaces in one piece for the shell.
  const std::string command = "nm -D --defined-only '" + pluginPath() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<std::string> symbols;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // nm prints the name last, after the address and type, so the text after the last space is the
    // symbol.
    symbols.push_back(text.substr(text.rfind(' ') + 1));
  }
  // A failed nm is reported here as such, instead of as a wrong symbol list below.
  ASSERT_EQ(pclose(pipe), 0) << command;
  EXPECT_EQ(symbols, std::vector<std::string>{"PluginMain"});
}

}  // namespace

}  // namespace corvantix::hosts
