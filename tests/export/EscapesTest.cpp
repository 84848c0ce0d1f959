// The escapes and the cleaning that keep names from a folder listing in their place.
#include <gtest/gtest.h>

#include "export/HtmlEscapes.h"

namespace corvantix {

namespace {

TEST(EntityEscape, NamedCharactersNumbersAndLatin1Names) {
  EXPECT_EQ(entityEscaped("A&B"), "A&amp;B");
  EXPECT_EQ(entityEscaped("\"<x>\""), "&quot;&lt;x&gt;&quot;");
  EXPECT_EQ(entityEscaped("~"), "&#126;");
  EXPECT_EQ(entityEscaped("{"), "&#123;");
  EXPECT_EQ(entityEscaped("\x82"), "&#130;");
  EXPECT_EQ(entityEscaped("\x9f"), "&#159;");
  EXPECT_EQ(entityEscaped("\xa0"), "&nbsp;");
  EXPECT_EQ(entityEscaped("\xc8"), "&Egrave;");
  EXPECT_EQ(entityEscaped("\xd7\xf7"), "&times;&divide;");
  EXPECT_EQ(entityEscaped("\xff"), "&yuml;");
  EXPECT_EQ(entityEscaped("plain 0-9 'z' [a]"), "plain 0-9 'z' [a]");
}

TEST(EntityEscape, NoByteLeavesMarkupBehind) {
  std::string every;
  for (int c = 1; c < 256; ++c) every += char(c);
  const std::string escaped = entityEscaped(every);
  for (const char c : {'<', '>', '"'}) EXPECT_EQ(escaped.find(c), std::string::npos) << c;
  for (std::size_t at = escaped.find('&'); at != std::string::npos; at = escaped.find('&', at + 1)) {
    const std::size_t end = escaped.find(';', at);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - at, 8u) << escaped.substr(at, 10);
  }
  for (const unsigned char c : escaped) EXPECT_LT(c, 128);
}

TEST(UrlEscape, LettersAndDigitsOnly) {
  EXPECT_EQ(urlEscaped("A&B"), "A%26B");
  EXPECT_EQ(urlEscaped("my sun"), "my%20sun");
  EXPECT_EQ(urlEscaped("a/b.c\xe9"), "a%2fb%2ec%e9");
  EXPECT_EQ(urlEscaped("Zz09"), "Zz09");
}

TEST(FileNameCleaning, BytesBecomeHarmless) {
  struct Case {
    std::string name, cleaned;
  };
  const Case cases[] = {
      {"A&B.jpg", "A&B.jpg"},  {"tab\there\n", "tab here "},
      {"a/b\\c:d", "a_b_c_d"}, {"\xc8", "h"},  // (200 & 127) + 32 = 104
      {"\xe9", "\x89"},                        // (233 & 127) + 32 = 137
      {"\x8e", "_"},                           // 142 folds into a full stop
      {"\x8f\xbc\x9a", "___"},                 // folded into slash, backslash and colon
  };
  for (const Case& c : cases) EXPECT_EQ(cleanedFileName(c.name), c.cleaned) << c.name;
}

TEST(FileNameCleaning, NamesThatCannotNameAFileGetASubstitute) {
  EXPECT_EQ(pictureFileName(""), kSubstitutePictureName);
  EXPECT_EQ(pictureFileName("."), kSubstitutePictureName);
  EXPECT_EQ(pictureFileName(".."), kSubstitutePictureName);
  EXPECT_EQ(pictureFileName("..."), "...");
  EXPECT_EQ(pictureFileName("../x.jpg"), ".._x.jpg");
  for (int c = 0; c < 256; ++c) {
    const std::string cleaned = pictureFileName(std::string(1, char(c)) + "x");
    EXPECT_EQ(cleaned.find('/'), std::string::npos) << c;
    EXPECT_EQ(cleaned.find('\0'), std::string::npos) << c;
  }
}

TEST(Stem, AfterTheLastSlashBeforeTheLastFullStop) {
  EXPECT_EQ(stemOfName("A&B.r4u"), "A&B");
  EXPECT_EQ(stemOfName("dir/sub/sun.v2.r4u"), "sun.v2");
  EXPECT_EQ(stemOfName("noextension"), "noextension");
  EXPECT_EQ(stemOfName(".r4u"), "");
}

}  // namespace

}  // namespace corvantix
