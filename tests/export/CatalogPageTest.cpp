// Catalog pages written from folders of settings files and from memory dots, checked by their
// text, by tidy, and by decoding their pictures.
#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "ExportTestSupport.h"
#include "export/CatalogJpeg.h"
#include "export/HtmlEscapes.h"
#include "export/MemoryDotsPage.h"
#include "export/PresetsPage.h"
#include "image/ImageBuffer.h"
#include "image/PixelAccess.h"
#include "image/Thumbnail.h"
#include "settings/JpegCodec.h"
#include "settings/SettingsDefaults.h"
#include "settings/SettingsFile.h"

namespace corvantix {

namespace {

// The page tests match whole runs of markup, so this must equal the page's cell tag byte for byte.
// The memory dots test counts its empty cells with it too, although its rows hold four cells.
const std::string kCell = "<td align=\"center\" valign=\"top\" width=\"20%\">";
const std::string kSpacer = kCell + "<p>&nbsp;</p></td>";

// The search resumes one character after the start of a match, so overlapping matches count
// separately: "xx" is found twice in "xxx". The pieces counted here cannot overlap themselves, so
// for them the result is the plain number of occurrences.
std::size_t countOf(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

std::string repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Emits four bytes per value, highest first: 64 becomes 0, 0, 0, 64. The cast to unsigned comes
// before the shift, so a negative value gives its two's complement bytes.
std::vector<uint8_t> bigEndian(std::initializer_list<int32_t> values) {
  std::vector<uint8_t> bytes;
  for (const int32_t value : values)
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(uint32_t(value) >> shift));
  return bytes;
}

void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// Ties an image buffer to a scope, so a failed ASSERT that leaves a test early still frees it.
// Copying is deleted because two owners would destroy the same buffer twice.
struct OwnedBuffer {
  ImageBuffer* buffer;
  OwnedBuffer(int32_t width, int32_t height) : buffer(newImageBuffer(width, height, kPixelRGBA8)) {}
  ~OwnedBuffer() { destroyImageBuffer(buffer); }
  OwnedBuffer(const OwnedBuffer&) = delete;
  OwnedBuffer& operator=(const OwnedBuffer&) = delete;
};

// Paints the opaque colour over the area given by the first entries of width and height, and
// leaves the rest of the buffer's levels alone.
void fill(ImageBuffer& image, int32_t red, int32_t green, int32_t blue) {
  for (int32_t y = 0; y < image.height[0]; ++y)
    for (int32_t x = 0; x < image.width[0]; ++x) writeRaw8(image, 0, x, y, red, green, blue, 255);
}

// Size of a decoded JPEG and the colour of one sampled pixel, not of the whole picture. A decode
// that fails leaves zeros here.
struct DecodedPicture {
  int width, height;
  int colour[3];
};

// JPEG coding moves a flat colour by a step or two.
void expectPicture(const DecodedPicture& picture, int width, int height, std::initializer_list<int> colour) {
  // The list may hold at most three values, since they index the three channels of the sampled
  // colour.
  EXPECT_EQ(picture.width, width);
  EXPECT_EQ(picture.height, height);
  // The macro's arguments are evaluated before its message is streamed, so the index has already
  // moved on when it is printed: a wrong red is reported as channel 1, a wrong blue as channel 3.
  int c = 0;
  for (const int expected : colour) EXPECT_NEAR(picture.colour[c++], expected, 3) << "channel " << c;
}

// Gives a test a "presets" folder to fill and a "site" folder to write into. The usual path is
// writePreset, then writePage, which returns the HTML, then decodedJpeg and expectTidyAccepts on
// what was left on disk.
class CatalogPages : public ExportFolderTest {
 protected:
  // The base fixture is set up before path() is first used. The web_images folder is not made
  // here: the page writer creates it, and the tests that read pictures from it rely on that.
  void SetUp() override {
    ExportFolderTest::SetUp();
    ASSERT_EQ(mkdir(path("presets").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(path("site").c_str(), 0755), 0);
  }

  // A settings file whose thumbnail is one colour, or none.
  void writePreset(const std::string& name, const uint8_t* colour) {
    SettingsRecord settings{};
    prepareSettings(settings);
    // The buffer is allocated even when there is no colour, but then a null pointer goes to the
    // writer instead of it, so the file is stored without a thumbnail.
    OwnedBuffer thumbnail(128, 128);
    if (colour) fill(*thumbnail.buffer, colour[0], colour[1], colour[2]);
    // An ASSERT in a helper leaves the helper, not the test that called it. After a failed write
    // the test is marked as failed but carries on.
    ASSERT_EQ(writeSettingsFile(path("presets/" + name).c_str(), LinkPolicy::follow, settings,
                                colour ? thumbnail.buffer : nullptr),
              0);
  }

  std::string writePage() {
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. If writing fails, the text returned is whatever the page file then holds.
    std::string error;
    EXPECT_TRUE(writePresetsPageForFolder(path("presets").c_str(), path("site/page.html").c_str(), error)) << error;
    return fileText(path("site/page.html"));
  }

  // tidy's findings; the page must have no errors (exit status 2).
  void expectTidyAccepts(const std::string& page) {
    // This is a wait status, not an exit code. A tidy killed by a signal has no exit code, so
    // WIFEXITED is tested before WEXITSTATUS is compared.
    int status = 0;
    const std::string output = runCommand("tidy -q -e " + quoted(page), status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 2) << output;
    EXPECT_EQ(output.find("Error:"), std::string::npos) << output;
    // Neither references to characters HTML has not, nor ids given twice, nor broken UTF-8.
    for (const char* complaint : {"invalid character", "invalid numeric character", "already defined", "invalid UTF-8"})
      EXPECT_EQ(output.find(complaint), std::string::npos) << output;
    // tidy does not insist on these exact lines, so the charset declaration and the document type
    // are looked up in the page itself, with their CRLF line ends.
    EXPECT_NE(fileText(page).find("<meta http-equiv=\"content-type\" content=\"text/html;charset=UTF-8\">\r\n"),
              std::string::npos);
    EXPECT_NE(fileText(page).find("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"),
              std::string::npos);
  }

  // The picture as djpeg decodes it: its size and the colour at (x, y).
  DecodedPicture decodedJpeg(const std::string& file, int32_t x = 20, int32_t y = 20) {
    int status = 0;
    const std::string output = runCommand("djpeg -outfile " + quoted(path("decoded.ppm")) + " " + quoted(file), status);
    EXPECT_EQ(status, 0) << output;
    const std::string ppm = fileText(path("decoded.ppm"));
    DecodedPicture picture{};
    int headerEnd = 0;
    // %n stores how many characters were consumed and does not add to the return value, so 2 means
    // that width and height were both read. The header comes before the pixel bytes, so a zero
    // among the pixels cannot cut the scan short.
    if (std::sscanf(ppm.c_str(), "P6 %d %d 255%n", &picture.width, &picture.height, &headerEnd) != 2) {
      ADD_FAILURE() << "not a PPM: " << file;
      return picture;
    }
    // One whitespace byte separates the header from the pixels, hence the + 1. Pixels are three
    // bytes each, row by row: in a picture 128 wide, (20, 20) is pixel 20 * 128 + 20 = 2580, which
    // starts 7740 bytes into the data.
    const std::size_t at = std::size_t(headerEnd) + 1 + 3 * std::size_t(y * picture.width + x);
    // The bound keeps a truncated file from being read past its end; the colour then stays zero
    // and the comparison in expectPicture shows it.
    for (int c = 0; c < 3 && at + 2 < ppm.size(); ++c) picture.colour[c] = uint8_t(ppm[at + std::size_t(c)]);
    return picture;
  }
};

// One name takes three forms: an entity in the caption and alt text, a percent escape in the src,
// and the plain character in the file on disk. A mix-up would break the link or the markup.
TEST_F(CatalogPages, APresetNamedWithAnAmpersand) {
  const uint8_t red[3] = {200, 30, 40};
  writePreset("A&B.r4u", red);
  const std::string page = writePage();
  EXPECT_NE(page.find(">A&amp;B</font>"), std::string::npos) << page;
  EXPECT_NE(page.find("<img src=\"web_images/A%26B.jpg\" alt=\"A&amp;B.jpg\" width=\"88\" height=\"88\" border=\"0\">"),
            std::string::npos)
      << page;
  // The stored picture keeps the thumbnail's 128 x 128 pixels; the 88 x 88 in the img tag is just
  // the size it is shown at.
  expectPicture(decodedJpeg(path("site/web_images/A&B.jpg")), 128, 128, {200, 30, 40});
  expectTidyAccepts(path("site/page.html"));
}

TEST_F(CatalogPages, ASpaceIsEscapedInTheSourceAndKeptInTheFile) {
  const uint8_t blue[3] = {20, 40, 220};
  writePreset("my sun.r4u", blue);
  const std::string page = writePage();
  EXPECT_NE(page.find("src=\"web_images/my%20sun.jpg\""), std::string::npos) << page;
  EXPECT_NE(page.find("alt=\"my sun.jpg\""), std::string::npos) << page;
  expectPicture(decodedJpeg(path("site/web_images/my sun.jpg")), 128, 128, {20, 40, 220});
}

TEST_F(CatalogPages, SixPresetsOnFiveColumns) {
  const uint8_t grey[3] = {128, 128, 128};
  // Settings files end in ".r4u" in any case; a name that only holds it is another file.
  for (const char* name :
       {"p1.r4u", "p2.r4u", "p3.R4U", "p4.r4u", "p5.r4u", "p6.R4u", "p7.r4u.old", "x.r4u.txt", "notes.R4Ubackup"})
    writePreset(name, grey);
  // Two more entries that must stay off the page: a plain file with another ending, and a
  // directory whose name does end in ".r4u".
  writeFileBytes(path("presets/notes.txt"), {'x'});
  ASSERT_EQ(mkdir(path("presets/folder.r4u").c_str(), 0755), 0);
  const std::string page = writePage();
  // The shared prefix "Table_0" gives the total, and the loop then checks that the ids run from 01
  // to 06 without repeats, as ids must be unique in a page.
  EXPECT_EQ(countOf(page, "<table id=\"Table_0"), 6u);
  for (const char* id : {"Table_01", "Table_02", "Table_03", "Table_04", "Table_05", "Table_06"})
    EXPECT_EQ(countOf(page, std::string("id=\"") + id + "\""), 1u) << id;
  for (const char* other : {"notes", "folder", "p7", "x.r4u"}) EXPECT_EQ(page.find(other), std::string::npos) << other;
  // The first row's fifth cell ends it: its spacer row, then the second row's first cell.
  const std::string rowEnd = "</tr>\r\n<tr>" + repeated(kSpacer, 5) + "</tr>";
  // Pins the wrap after five cells: the row closes, a row of five spacers follows, and the sixth
  // preset opens the next row.
  EXPECT_NE(page.find(rowEnd + "<tr>" + kCell + "\r\n<table id=\"Table_06\""), std::string::npos) << page;
  EXPECT_LT(page.find(">p5</font>"), page.find(rowEnd));
  EXPECT_GT(page.find(">p6</font>"), page.find(rowEnd));
  // The second row: one cell, four empty ones, its spacer row, the end.
  EXPECT_EQ(countOf(page, kCell + "<p></p>\r\n"), 4u);
  // Six presets on rows of five make two rows, and 2 * 5 - 6 = 4 cells remain to be filled with
  // empty ones. The short row is closed by the same spacer row as a full one, so the row end
  // occurs twice.
  EXPECT_EQ(countOf(page, rowEnd), 2u);
  const std::string end = rowEnd + "</table><br>\r\n</body></html>";
  EXPECT_EQ(page.substr(page.size() - end.size()), end);
  // The four GIFs are written next to the pictures, so the page's folder can be moved as a whole.
  for (const char* picture : {"p1.jpg", "p3.jpg", "p6.jpg", "top.gif", "left.gif", "right.gif", "bottom.gif"})
    EXPECT_TRUE(std::filesystem::exists(path("site/web_images/") + picture)) << picture;
  EXPECT_FALSE(std::filesystem::exists(path("site/web_images/p7.r4u.jpg")));
  expectTidyAccepts(path("site/page.html"));
}

TEST_F(CatalogPages, Utf8NamesShowAsTheyAreAndPictureNamesStayUtf8) {
  // These presets have no thumbnail, as this test is about names alone; they still get a picture
  // file each.
  writePreset("caf\xc3\xa9.r4u", nullptr);
  writePreset("\xc8\x82~.r4u", nullptr);
  writePreset("\xe6\x97\xa5.r4u", nullptr);
  writePreset("broken \xe9\xc8.r4u", nullptr);  // Latin-1 from an old disk: no UTF-8
  const std::string page = writePage();
  EXPECT_NE(page.find(">caf\xc3\xa9</font>"), std::string::npos) << page;
  EXPECT_NE(page.find(">\xc8\x82&#126;</font>"), std::string::npos) << page;
  // Neither 0xE9 nor 0xC8 is followed by a valid continuation byte, so each is replaced by its own
  // U+FFFD, whose UTF-8 form is ef bf bd. Copied raw, they would make the page invalid UTF-8.
  EXPECT_NE(page.find(">broken \xef\xbf\xbd\xef\xbf\xbd</font>"), std::string::npos) << page;
  // Whole characters keep their bytes in the picture's name; bytes of none fold into ASCII
  // (200 -> "h") or become "_" (233 would fold past 127).
  EXPECT_NE(page.find("src=\"web_images/caf%c3%a9.jpg\" alt=\"caf\xc3\xa9.jpg\""), std::string::npos) << page;
  // The tilde shows that the two escapes differ: it is &#126; in text and attributes, and %7e in
  // the address, while the character before it stays raw in one and is percent-escaped byte by
  // byte in the other.
  EXPECT_NE(page.find("src=\"web_images/%c8%82%7e.jpg\" alt=\"\xc8\x82&#126;.jpg\""), std::string::npos) << page;
  EXPECT_NE(page.find("src=\"web_images/%e6%97%a5.jpg\""), std::string::npos) << page;
  EXPECT_NE(page.find("src=\"web_images/broken%20%5fh.jpg\""), std::string::npos) << page;
  for (const char* picture : {"caf\xc3\xa9.jpg", "\xc8\x82~.jpg", "\xe6\x97\xa5.jpg", "broken _h.jpg"})
    EXPECT_TRUE(std::filesystem::exists(path("site/web_images/") + picture)) << picture;
  expectTidyAccepts(path("site/page.html"));
}

// "a:b" and "a_b" clean alike, and "A_B" differs only in case: each keeps a picture of its own.
TEST_F(CatalogPages, NamesThatCleanAlikeGetPicturesOfTheirOwn) {
  // Three colours far apart, so that a picture overwritten by, or swapped with, one of the others
  // fails the comparison.
  const uint8_t colours[3][3] = {{200, 30, 40}, {20, 200, 40}, {30, 40, 210}};
  const char* names[] = {"a:b.r4u", "a_b.r4u", "A_B.r4u"};
  for (int i = 0; i < 3; ++i) writePreset(names[i], colours[i]);
  const std::string page = writePage();
  std::set<std::string> pictures;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    const std::string caption = ">" + entityEscaped(stemOfName(names[i])) + "</font>";
    const std::size_t cell = page.find(caption);
    ASSERT_NE(cell, std::string::npos) << page;
    // The cell's own picture comes before its caption.
    const std::size_t alt = page.rfind(" alt=\"", cell);
    // Six is the length of the searched text, space and opening quote included, so this takes what
    // stands between the quotes. The alt text can serve directly as a file name because these
    // cleaned names contain nothing that needs an entity.
    const std::string picture = page.substr(alt + 6, page.find('"', alt + 6) - alt - 6);
    pictures.insert(picture);
    expectPicture(decodedJpeg(path("site/web_images/" + picture)), 128, 128,
                  {colours[i][0], colours[i][1], colours[i][2]});
  }
  // Numbered in the order the folder lists them, whatever that is.
  std::set<std::string> folded;
  // Which of the three gets the plain name is not fixed, and "A_B" keeps its capitals, so the
  // names are compared in lower case. Three entries must remain after folding, which also proves
  // that no two names differ by case alone. The loop copies because set elements cannot be
  // changed.
  for (std::string picture : pictures) {
    std::transform(picture.begin(), picture.end(), picture.begin(), [](char c) { return char(std::tolower(c)); });
    folded.insert(picture);
  }
  EXPECT_EQ(folded, (std::set<std::string>{"a_b.jpg", "a_b-2.jpg", "a_b-3.jpg"}));
  expectTidyAccepts(path("site/page.html"));
}

TEST_F(CatalogPages, AFileWithoutThumbnailShowsThePlaceholderNotThePreviousPicture) {
  // The placeholder is sampled at row 100, where it must be 255 - 100 = 155 in all three channels.
  // Had the first preset's green been carried over, red would read about 10.
  const uint8_t green[3] = {10, 200, 10};
  writePreset("a.r4u", green);
  writePreset("b.r4u", nullptr);
  writePage();
  expectPicture(decodedJpeg(path("site/web_images/a.jpg")), 128, 128, {10, 200, 10});
  // The placeholder is grey 255 - row.
  expectPicture(decodedJpeg(path("site/web_images/b.jpg"), 64, 100), 128, 128, {155, 155, 155});
}

// The pictures are made on every processor; each must be the one the 128 x 128 Thumbnail
// buffer gives its file on the calling thread: stored thumbnails, a missing one, a cut one,
// and one of another size, which the buffer resamples.
TEST_F(CatalogPages, PicturesMadeOnEveryProcessorAreThoseOfTheThumbnailBuffer) {
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) {
    // The colours stay within a byte: at i = 39 they are 234, 55 and 1521 % 256 = 241. They differ
    // from file to file, so a picture given to the wrong file is noticed.
    const uint8_t colour[3] = {uint8_t(6 * i), uint8_t(250 - 5 * i), uint8_t(i * i % 256)};
    names.push_back("preset " + std::to_string(i) + ".r4u");
    writePreset(names.back(), i == 7 ? nullptr : colour);
  }
  SettingsRecord settings{};
  prepareSettings(settings);
  const std::vector<uint8_t> values(settingsFileBytes(settings, nullptr));
  std::vector<uint8_t> rgb(64 * 48 * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 13);
  // Room for twice the raw RGB size. compressJpeg returns the number of bytes it used and the
  // vector is cut to that, so a result of zero shows up as an empty vector in the assertion below.
  std::vector<uint8_t> jpeg(64 * 48 * 6);
  jpeg.resize(compressJpeg(rgb.data(), 64, 48, 80, {}, jpeg.data(), jpeg.size()));
  ASSERT_FALSE(jpeg.empty());
  // Builds a settings file by hand: the first 240 bytes of a real one, then four big-endian
  // numbers that include the picture's width, height and byte count, then the JPEG. At 64 x 48 it
  // does not fit the 128 x 128 buffer and must be resampled.
  std::vector<uint8_t> small(values.begin(), values.begin() + 240);
  append(small, bigEndian({1, 64, 48, int32_t(jpeg.size())}));
  append(small, jpeg);
  writeFileBytes(path("presets/small.r4u"), small);
  names.push_back("small.r4u");
  // A copy of a good preset that loses its last 700 bytes, so its thumbnail data ends too early.
  std::vector<uint8_t> cut = fileBytes(path("presets/" + names[3]));
  cut.resize(cut.size() - 700);
  writeFileBytes(path("presets/cut.r4u"), cut);
  names.push_back("cut.r4u");

  writePage();
  OwnedBuffer thumbnail(128, 128);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // The buffer is reused for each name, so it is reset first; otherwise a file that delivers no
    // thumbnail would be compared with the picture of the file before it. The read's result is not
    // checked, since the damaged and missing thumbnails belong to the test.
    fillThumbnailPlaceholder(*thumbnail.buffer);
    SettingsRecord unused{};
    int32_t width = 0, height = 0;
    readSettingsFile(path("presets/" + name).c_str(), LinkPolicy::follow, kReadThumbnailOnly, unused,
                     ThumbnailTarget{thumbnail.buffer, &width, &height});
    ASSERT_EQ(writeCatalogJpegFile(path("expected.jpg"), thumbnail.buffer), "");
    // Compared byte for byte, with no tolerance for colour, because both sides come from the same
    // encoder. EXPECT_TRUE keeps a failure from printing two whole files.
    const std::string picture = path("site/web_images/" + stemOfName(name) + ".jpg");
    EXPECT_TRUE(fileBytes(picture) == fileBytes(path("expected.jpg")));
  }
}

// The first picture that cannot be written, in the folder's order, is the one reported,
// however the processors shared the work.
TEST_F(CatalogPages, TheFirstPictureThatFailsInTheFolderOrderIsReported) {
  const uint8_t colour[3] = {40, 80, 120};
  // The names run from p100 to p129; starting at 100 keeps them at three digits, so p113 sorts
  // before p121 by text as well as by number.
  for (int i = 0; i < 30; ++i) writePreset("p" + std::to_string(100 + i) + ".r4u", colour);
  // The picture folder is made in advance so that directories can occupy two of the picture names.
  // A directory cannot be opened for writing, which makes exactly those two pictures fail.
  ASSERT_EQ(mkdir(path("site/web_images").c_str(), 0755), 0);
  for (const char* taken : {"p113.jpg", "p121.jpg"})
    ASSERT_EQ(mkdir(path("site/web_images/" + std::string(taken)).c_str(), 0755), 0);
  std::string error;
  EXPECT_FALSE(writePresetsPageForFolder(path("presets").c_str(), path("site/page.html").c_str(), error));
  EXPECT_NE(error.find("p113.jpg"), std::string::npos) << error;
  // A failed picture must also leave no page behind, as it would link to pictures that are not
  // there.
  EXPECT_FALSE(std::filesystem::exists(path("site/page.html")));
}

// Thousands of names that clean alike are numbered one after another, and a name that holds
// such a number itself gets one more.
TEST_F(CatalogPages, NamesThatCleanAlikeAreNumberedInOrder) {
  // Seven places with three choices each give 3^7 = 2187 names.
  constexpr int kNames = 2187;  // every name of "a" and seven of ":", "\\" and "_"
  for (int i = 0; i < kNames; ++i) {
    std::string name = "a";
    // Writes i in base 3, lowest digit first, with the three characters as digits: i = 5 has the
    // digits 2, 1, 0, 0, 0, 0, 0 and gives "a", an underscore, a backslash and five colons.
    for (int k = 0, v = i; k < 7; ++k, v /= 3) name += ":\\_"[v % 3];
    writeFileBytes(path("presets/" + name + ".r4u"), {0, 0, 0, 40});
  }
  // This name is already clean, but it equals a numbered name handed out to the others, so it is
  // expected to receive a number of its own and become "-2-2".
  writeFileBytes(path("presets/a_______-2.r4u"), {0, 0, 0, 40});
  writePage();
  // One plain name, the numbers 2 to 2187 and the "-2-2" name make 2188 pictures. A gap, a repeat
  // or an overwritten file changes the set.
  std::set<std::string> expected{"a_______.jpg", "a_______-2-2.jpg"};
  for (int n = 2; n <= kNames; ++n) expected.insert("a_______-" + std::to_string(n) + ".jpg");
  std::set<std::string> pictures;
  for (const auto& entry : std::filesystem::directory_iterator(path("site/web_images")))
    if (entry.path().extension() == ".jpg") pictures.insert(entry.path().filename());
  EXPECT_TRUE(pictures == expected) << pictures.size() << " pictures";
}

TEST_F(CatalogPages, CatalogPicturesCarryIptcAndExif) {
  const uint8_t colour[3] = {90, 90, 30};
  writePreset("tagged.r4u", colour);
  writePage();
  // With -S exiftool prints one "Tag: value" line per tag, so the line break in the searched texts
  // makes the value match to its end.
  int status = 0;
  const std::string output = runCommand(
      "exiftool -S -Software -Caption-Abstract -Keywords " + quoted(path("site/web_images/tagged.jpg")), status);
  ASSERT_EQ(status, 0) << output;
  EXPECT_NE(output.find("Software: Corvantix\n"), std::string::npos) << output;
  EXPECT_NE(output.find("Caption-Abstract: Made with Corvantix\n"), std::string::npos) << output;
  EXPECT_NE(output.find("Keywords: Corvantix\n"), std::string::npos) << output;
}

TEST_F(CatalogPages, AnEmptyFolderGivesHeadEmptyTableAndEnd) {
  // Fills the page file with far more text than an empty catalog needs, so a writer that did not
  // truncate would leave a tail of x characters after the new end.
  writeFileBytes(path("site/page.html"), std::vector<uint8_t>(50000, 'x'));
  const std::string page = writePage();
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_EQ(page.find("xx"), std::string::npos) << "the older, longer page is cut";
  const std::string end = "align=\"center\"></table><br>\r\n</body></html>";
  EXPECT_EQ(page.substr(page.size() - end.size()), end);
  EXPECT_NE(page.find("<title>Corvantix presets</title>"), std::string::npos);
  // The heading shows the folder with a slash at its end although writePage passes it without one.
  EXPECT_NE(page.find("<b>Corvantix presets from " + path("presets/") + "<br>\r\n"), std::string::npos) << page;
}

TEST_F(CatalogPages, FailuresNameTheFolderOrThePage) {
  std::string error;
  EXPECT_FALSE(writePresetsPageForFolder(path("missing").c_str(), path("site/page.html").c_str(), error));
  EXPECT_NE(error.find(path("missing")), std::string::npos) << error;
  // Here the presets folder exists, though empty, so the failure can come only from the page's
  // missing folder. The same error string is used again and must now name the page.
  EXPECT_FALSE(writePresetsPageForFolder(path("presets").c_str(), path("nowhere/page.html").c_str(), error));
  EXPECT_NE(error.find(path("nowhere/page.html")), std::string::npos) << error;
}

// A stand-in for the render: every dot's picture is one colour, brighter for later dots.
void paintFlatDot(int32_t dot, FileHandle file, void* context) {
  // The context is the buffer handed over in DotPictures; it must already have the dot picture's
  // size, since its whole area is written. Dots count from 0 here, so dot 1 gets red 10 and dot 6
  // gets red 60.
  ImageBuffer& picture = *static_cast<ImageBuffer*>(context);
  fill(picture, 10 * dot, 100, 50);
  writeCatalogJpeg(file, &picture);
}

TEST_F(CatalogPages, MemoryDotsPageListsTheFilledDotsInOrder) {
  bool filled[kMemoryDotCount] = {};
  // The flags are indexed from 0 while the page counts from 1, so these two appear as "dot 2" and
  // "dot 7".
  filled[1] = filled[6] = true;
  const PictureSize size = dotPictureSize(600, 400);
  // One buffer serves both dots: the callback repaints it for each call, and it has to outlive the
  // page writer.
  OwnedBuffer picture(size.width, size.height);
  ASSERT_TRUE(
      writeMemoryDotsPageWith(path("site/dots.html").c_str(), filled, DotPictures{size, paintFlatDot, picture.buffer}));
  const std::string page = fileText(path("site/dots.html"));
  EXPECT_NE(page.find("<title>Corvantix memory dots</title>"), std::string::npos);
  ASSERT_NE(page.find(">dot 2</font>"), std::string::npos) << page;
  EXPECT_LT(page.find(">dot 2</font>"), page.find(">dot 7</font>"));
  // The tables are a little larger than the 300 x 200 picture, by 6 across and 7 down.
  EXPECT_EQ(countOf(page, "width=\"306\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" height=\"207\">"), 2u);
  // Table ids follow the position on the page, not the dot: the second table is Table_02 although
  // it shows dot 7.
  EXPECT_NE(page.find("<table id=\"Table_02\""), std::string::npos);
  EXPECT_NE(page.find("src=\"web_images/dot%202.jpg\" alt=\"dot 2.jpg\" width=\"300\" height=\"200\""),
            std::string::npos);
  EXPECT_EQ(countOf(page, kCell + "<p></p>\r\n"), 2u) << "two empty cells complete the row of four";
  expectPicture(decodedJpeg(path("site/web_images/dot 2.jpg")), 300, 200, {10, 100, 50});
  expectPicture(decodedJpeg(path("site/web_images/dot 7.jpg")), 300, 200, {60, 100, 50});
  // An empty dot gets neither a cell nor a picture file.
  EXPECT_FALSE(std::filesystem::exists(path("site/web_images/dot 1.jpg")));
  expectTidyAccepts(path("site/dots.html"));
}

TEST(DotPictures, TheLongerSideBecomes300) {
  struct Case {
    int32_t width, height, expectedWidth, expectedHeight;
  };
  // The shorter side is scaled by the same factor and rounded down: 7 x 3 gives 3 * 300 / 7 =
  // 128.57, so 128. Small documents are enlarged, as 100 x 50 shows. For 1 x 5000 the width would
  // come to 0.06 and is held at 1, so a picture always has at least one column.
  const Case cases[] = {{4000, 3000, 300, 225}, {100, 50, 300, 150},  {50, 100, 150, 300},
                        {1, 5000, 1, 300},      {300, 300, 300, 300}, {7, 3, 300, 128}};
  for (const Case& c : cases) {
    const PictureSize size = dotPictureSize(c.width, c.height);
    EXPECT_EQ(size.width, c.expectedWidth) << c.width << "x" << c.height;
    EXPECT_EQ(size.height, c.expectedHeight) << c.width << "x" << c.height;
  }
}

}  // namespace

}  // namespace corvantix
