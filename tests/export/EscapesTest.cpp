// The escapes and the cleaning that keep names from a folder listing in their place.
#include <gtest/gtest.h>
#include <iconv.h>

#include "export/HtmlEscapes.h"

namespace corvantix {

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

TEST(EntityEscape, NamedCharactersNumbersAndWholeUtf8Characters) {
  const std::string r = kReplacement;
  const std::pair<std::string, std::string> cases[] = {
      {"A&B", "A&amp;B"},
      {"\"<x>\"", "&quot;&lt;x&gt;&quot;"},
      {"~", "&#126;"},
      {"{", "&#123;"},
      {"plain 0-9 'z' [a]", "plain 0-9 'z' [a]"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},                                      // é, as names on Linux spell it
      {"\xe2\x82\xac \xf0\x9f\x8c\x9e", "\xe2\x82\xac \xf0\x9f\x8c\x9e"},  // the euro and a sun
      {"\xc8", r},                                                         // a lead byte alone
      {"\x82\x9f", r + r},                                                 // continuation bytes alone
      {"\xe2\x82", r + r},                                                 // a character cut short
      {"\xc0\xaf", r + r},                                                 // an overlong slash
      {"\xed\xa0\x80", r + r + r},                                         // a surrogate
      {"\xf4\x90\x80\x80", r + r + r + r},                                 // beyond U+10FFFF
      {"\xc2\x82", r},                                                     // a C1 control, which no reference may name
      {"a\x01\x1b\x7f", "a" + r + r + r},                                  // C0 controls and DEL
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(entityEscaped(text), escaped) << text;
}

TEST(EntityEscape, NoByteLeavesMarkupBehind) {
  std::string every;
  for (int c = 1; c < 256; ++c) every += char(c);
  std::string escaped = entityEscaped(every);
  for (const char c : {'<', '>', '"'}) EXPECT_EQ(escaped.find(c), std::string::npos) << c;
  for (std::size_t at = escaped.find('&'); at != std::string::npos; at = escaped.find('&', at + 1)) {
    const std::size_t end = escaped.find(';', at);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - at, 8u) << escaped.substr(at, 10);
  }
  // No byte alone is a character beyond ASCII: each of them, and every control, is replaced.
  for (std::size_t at; (at = escaped.find(kReplacement)) != std::string::npos;) escaped.erase(at, 3);
  for (const unsigned char c : escaped) {
    EXPECT_GE(c, 32);
    EXPECT_LT(c, 127);
  }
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
      {"A&B.jpg", "A&B.jpg"},
      {"tab\there\n", "tab here "},
      {"a/b\\c:d", "a_b_c_d"},
      {"\xc8", "h"},                                                     // no whole character: (200 & 127) + 32 = 104
      {"\xe9", "_"},                                                     // (233 & 127) + 32 = 137 would be no UTF-8
      {"\x8e", "_"},                                                     // 142 folds into a full stop
      {"\x8f\xbc\x9a", "___"},                                           // folded into slash, backslash and colon
      {"Sonne \xc3\xbc.r4u", "Sonne \xc3\xbc.r4u"},                      // whole characters stay: u with diaeresis,
      {"\xe6\x97\xa5\xf0\x9f\x8c\x9e", "\xe6\x97\xa5\xf0\x9f\x8c\x9e"},  // a CJK sun, an emoji sun
      {"\xc2\x85x", "_x"},                                               // a C1 control
      {"\xed\xa0\x80", "_@ "},  // a surrogate is no character: three bytes folded
  };
  for (const Case& c : cases) EXPECT_EQ(cleanedFileName(c.name), c.cleaned) << c.name;
}

// Whatever bytes a folder lists, the picture's name is UTF-8 that no reader refuses: iconv
// converts it from UTF-8 without complaint.
TEST(FileNameCleaning, EveryCleanedNameIsValidUtf8) {
  iconv_t converter = iconv_open("UTF-32LE", "UTF-8");
  ASSERT_NE(converter, iconv_t(-1));
  for (int first = 0; first < 256; ++first)
    for (int second = 0; second < 256; second += 5) {
      std::string cleaned = cleanedFileName(std::string{char(first), char(second), '\xa9', '\xe2', '\x82'});
      char* in = cleaned.data();
      std::size_t inLeft = cleaned.size();
      char32_t wide[16];
      char* out = reinterpret_cast<char*>(wide);
      std::size_t outLeft = sizeof wide;
      EXPECT_NE(iconv(converter, &in, &inLeft, &out, &outLeft), std::size_t(-1)) << first << " " << second;
    }
  iconv_close(converter);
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
