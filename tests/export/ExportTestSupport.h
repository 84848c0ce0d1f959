// Shared pieces of the export tests: a private folder, file bytes, commands, and a reader for
// the PSD files we write that walks them as the published format lays them out.
#pragma once

#include "support/RunCommand.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace corvantix {

// Export tests read a written file back whole, then check it as text or walk it with a ByteCursor.
// ExportFolderTest gives each test a folder of its own and removes it afterwards. parsePsdSections
// moves one cursor through the file, so its reads have to follow the file's order; it keeps the
// layer section as offsets, from which a test can start a second cursor over the same bytes. Reads
// past the end are reported as test failures and yield zeros, not exceptions.
inline std::vector<uint8_t> fileBytes(const std::string& path) {
  // A file that cannot be opened gives an empty vector and no failure of its own.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string fileText(const std::string& path) {
  const std::vector<uint8_t> bytes = fileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

inline void writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Single quotes keep spaces, ampersands and double quotes literal in the shell. The path must not
// contain a single quote itself.
inline std::string quoted(const std::string& path) { return "'" + path + "'"; }

// Runs `work` in a child process that may write files of at most `bytes` bytes, as a disk with
// that much room left: a write past it fails with EFBIG. Returns what `work` returned (0 to
// 255), or -1 when the child did not end normally.
inline int withFileSizeLimit(rlim_t bytes, const std::function<int()>& work) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(254);
    ::_exit(work() & 0xff);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The names in a folder, hidden ones too.
inline std::vector<std::string> folderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

class ExportFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this has to be a writable array.
    char pattern[] = "/tmp/corvantix-export-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    setenv("XDG_CACHE_HOME", folder.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string path(const std::string& name) const { return folder + "/" + name; }
  std::string folder;
};

// Big-endian reads over a file's bytes; a read past the end fails the test.
struct ByteCursor {
  // Held by reference: the vector has to outlive the cursor.
  const std::vector<uint8_t>& bytes;
  std::size_t at = 0;

  bool has(std::size_t count) const { return at + count <= bytes.size(); }
  uint32_t u8() { return has(1) ? bytes[at++] : fail(1); }
  uint32_t u16() {
    if (!has(2)) return fail(2);
    const uint32_t v = uint32_t(bytes[at]) << 8 | bytes[at + 1];
    at += 2;
    return v;
  }
  uint32_t u32() {
    if (!has(4)) return fail(4);
    // Bytes are widened before the shift, as a byte of 128 or more moved up by 24 would overflow
    // an int.
    const uint32_t v =
        uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
    at += 4;
    return v;
  }
  float f32() {
    const uint32_t bits = u32();
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
  }
  std::string text(std::size_t count) {
    if (!has(count)) return std::to_string(fail(count));
    std::string s(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + count));
    at += count;
    return s;
  }
  std::vector<uint8_t> take(std::size_t count) {
    if (!has(count)) return {uint8_t(fail(count))};
    std::vector<uint8_t> s(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + count));
    at += count;
    return s;
  }
  uint32_t fail(std::size_t count) {
    ADD_FAILURE() << "read of " << count << " bytes at " << at << " past the end (" << bytes.size() << ")";
    // Jumping to the end makes later reads fail too and stops loops that test has().
    at = bytes.size();
    return 0;
  }
};

struct PsdResourceBlock {
  uint32_t id;
  std::vector<uint8_t> data;
  std::size_t offset;  // of its "8BIM"
};

// The sections of a PSD as offsets and lengths, the resources and the layer information.
struct ParsedPsd {
  uint32_t channels = 0, height = 0, width = 0, depth = 0, mode = 0;
  std::vector<uint8_t> colourModeData;
  uint32_t resourcesLength = 0;
  std::vector<PsdResourceBlock> resources;
  std::size_t layerSectionStart = 0;  // after its length field
  uint32_t layerSectionLength = 0;
  std::size_t mergedStart = 0;  // the compression code
};

inline ParsedPsd parsePsdSections(const std::vector<uint8_t>& bytes) {
  ParsedPsd psd;
  ByteCursor in{bytes};
  EXPECT_EQ(in.text(4), "8BPS");
  EXPECT_EQ(in.u16(), 1u);
  EXPECT_EQ(in.take(6), std::vector<uint8_t>(6, 0));
  psd.channels = in.u16();
  psd.height = in.u32();
  psd.width = in.u32();
  psd.depth = in.u16();
  psd.mode = in.u16();
  psd.colourModeData = in.take(in.u32());
  psd.resourcesLength = in.u32();
  // Taken after the length field is read, so it counts from the first block.
  const std::size_t resourcesEnd = in.at + psd.resourcesLength;
  // 12 bytes are a block's fixed part: signature 4, id 2, empty name 2, length 4.
  while (in.at < resourcesEnd && in.has(12)) {
    PsdResourceBlock block;
    block.offset = in.at;
    EXPECT_EQ(in.text(4), "8BIM");
    block.id = in.u16();
    EXPECT_EQ(in.u16(), 0u) << "empty name";
    const uint32_t length = in.u32();
    block.data = in.take(length);
    // The length leaves out the pad byte: 5 bytes of data take up 6.
    if (length % 2) {
      EXPECT_EQ(in.u8(), 0u) << "pad of resource " << block.id;
    }
    psd.resources.push_back(block);
  }
  EXPECT_EQ(in.at, resourcesEnd);
  psd.layerSectionLength = in.u32();
  psd.layerSectionStart = in.at;
  psd.mergedStart = in.at + psd.layerSectionLength;
  return psd;
}

// Returns the first match, or null. The pointer leads into psd and is valid only as long as its
// resources stay unchanged.
inline const PsdResourceBlock* findResource(const ParsedPsd& psd, uint32_t id) {
  for (const PsdResourceBlock& block : psd.resources)
    if (block.id == id) return &block;
  return nullptr;
}

// The keyword data sets (25) of an IPTC block, in order.
inline std::vector<std::string> iptcKeywords(const std::vector<uint8_t>& iptc) {
  std::vector<std::string> keywords;
  ByteCursor in{iptc};
  // 5 bytes are the smallest data set: marker, record, number and a two-byte length.
  while (in.has(5) && iptc[in.at] == 0x1C) {
    in.u8();
    EXPECT_EQ(in.u8(), 2u);
    const uint32_t number = in.u8();
    // Read for other numbers too, since this moves the cursor to the next data set.
    const std::string text = in.text(in.u16());
    if (number == 25) keywords.push_back(text);
  }
  return keywords;
}

}  // namespace corvantix
