/*
 * Checks the metadata blocks byte by byte and the keyword list that feeds one of them. A small
 * parser takes the IPTC block apart into numbered data sets, checking the header, the declared
 * length and the padding on the way, so each test can compare the sets in order.
 */
#include <cstring>

#include "SettingsTestSupport.h"
#include "settings/MakerInfo.h"
#include "settings/PictureMetadata.h"

namespace corvantix {

namespace {

struct DataSet {
  int number;
  // Holds raw bytes that may include zeros, so compare by length and not as a C string.
  std::string data;
};

// Parses "Photoshop 3.0", the 8BIM resource header and the data sets after it.
std::vector<DataSet> parseIptcJpegBlock(const std::vector<uint8_t>& block, std::size_t& declaredLength) {
  std::vector<DataSet> sets;
  const char header[] =
      "Photoshop 3.0\0"
      "8BIM\x04\x04\0\0";
  // The name with its zero takes 14 bytes and the resource header 8 more. The four length bytes
  // follow, so the data sets start at 26.
  EXPECT_EQ(std::memcmp(block.data(), header, 22), 0);
  declaredLength =
      std::size_t(block[22]) << 24 | std::size_t(block[23]) << 16 | std::size_t(block[24]) << 8 | block[25];
  EXPECT_EQ(declaredLength, block.size() - 26);
  std::size_t at = 26;
  // A data set has five bytes before its data: the tag 28, the record, the number and a two-byte
  // length. The padding byte is 0, not 28, and so ends the loop.
  while (at + 5 <= block.size() && block[at] == 28) {
    EXPECT_EQ(block[at + 1], 2);
    const std::size_t length = std::size_t(block[at + 3]) << 8 | block[at + 4];
    sets.push_back({block[at + 2], std::string(block.begin() + std::ptrdiff_t(at + 5),
                                               block.begin() + std::ptrdiff_t(at + 5 + length))});
    at += 5 + length;
  }
  // Only the padding byte may follow the data sets.
  EXPECT_LE(block.size() - at, 1u);
  if (at < block.size()) {
    EXPECT_EQ(block[at], 0);
  }
  return sets;
}

}  // namespace

TEST(PictureMetadata, ExifBlockIsFortyTwoBytes) {
  // The offset 26 counts from the TIFF header, not from the start of the block: 8 + 2 + 12 + 4.
  // With the 6 bytes before it and 10 of text, the total is 42.
  const std::vector<uint8_t> expected = {0x45, 0x78, 0x69, 0x66, 0x00, 0x00,              // "Exif", two zeros
                                         0x4D, 0x4D, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x08,  // TIFF header
                                         0x00, 0x01,                                      // one entry
                                         0x01, 0x31, 0x00, 0x02, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00,
                                         0x00, 0x1A,              // software, text, 10, at 26
                                         0x00, 0x00, 0x00, 0x00,  // no next directory
                                         'C',  'o',  'r',  'v',  'a',  'n',  't',  'i',  'x',  0x00};
  EXPECT_EQ(exifJpegBlock(), expected);
  EXPECT_EQ(exifTiffBlock(), std::vector<uint8_t>(expected.begin() + 6, expected.end()));
}

TEST(PictureMetadata, CatalogIptcBlockHasFiveDataSets) {
  std::size_t length = 0;
  const std::vector<DataSet> sets = parseIptcJpegBlock(iptcJpegBlock(KeywordList{}, CalendarDate{2026, 3, 7}), length);
  ASSERT_EQ(sets.size(), 5u);
  EXPECT_EQ(sets[0].number, 0);
  // The explicit length is needed because the data begins with a zero byte.
  EXPECT_EQ(sets[0].data, std::string("\0\x02", 2));
  EXPECT_EQ(sets[1].number, 115);
  EXPECT_EQ(sets[1].data, kMakerWebsite);
  EXPECT_EQ(sets[2].number, 55);
  EXPECT_EQ(sets[2].data, "20260307");
  EXPECT_EQ(sets[3].number, 120);
  EXPECT_EQ(sets[3].data, "Made with Corvantix");
  EXPECT_EQ(sets[4].number, 25);
  EXPECT_EQ(sets[4].data, "Corvantix");
  EXPECT_EQ(length % 2, 0u);
}

TEST(PictureMetadata, KeywordsFollowAndTheLengthStaysEven) {
  for (const char* keyword : {"ab", "abc"}) {  // one of the two makes the data sets odd
    KeywordList keywords{};
    addKeyword(keywords, keyword);
    std::size_t length = 0;
    const std::vector<uint8_t> block = iptcJpegBlock(keywords, CalendarDate{2026, 12, 18});
    const std::vector<DataSet> sets = parseIptcJpegBlock(block, length);
    ASSERT_EQ(sets.size(), 6u);
    EXPECT_EQ(sets[5].number, 25);
    EXPECT_EQ(sets[5].data, keyword);
    EXPECT_EQ(length % 2, 0u) << keyword;
    // The data sets alone must already include the padding byte, as the comparison runs to the end
    // of the block.
    EXPECT_EQ(iptcDataSets(keywords, CalendarDate{2026, 12, 18}),
              std::vector<uint8_t>(block.begin() + 26, block.end()));
  }
}

TEST(PictureMetadata, KeywordListRefusesDuplicatesEmptyLongAndOverflow) {
  KeywordList list{};
  addKeyword(list, "Vortices");
  addKeyword(list, "vORT");       // an entry already begins with it
  addKeyword(list, "vortices2");  // no entry begins with this
  addKeyword(list, "");
  // Fifty characters are refused and 49 accepted, which fixes the limit from both sides.
  addKeyword(list, std::string(50, 'x').c_str());
  addKeyword(list, std::string(49, 'y').c_str());
  ASSERT_EQ(list.count, 3);
  EXPECT_STREQ(list.entries[0], "Vortices");
  EXPECT_STREQ(list.entries[1], "vortices2");
  EXPECT_EQ(std::string(list.entries[2]), std::string(49, 'y'));

  for (int i = 0; i < 30; ++i) addKeyword(list, ("k" + std::to_string(i) + "z").c_str());
  // Three entries are present, so only the first 16 of these fit, k0z to k15z. The final z keeps a
  // keyword from being the beginning of an earlier one.
  EXPECT_EQ(list.count, 19);
  EXPECT_STREQ(list.entries[18], "k15z");
}

}  // namespace corvantix
