/*
 * Looks up embedded bitmaps, icons and cursors by id and compares their sizes, transparency and
 * pixels with fixed expectations. Tables of ids drive the loops, and small helpers read the RGBA
 * bytes directly, with no null or range check of their own. Further tests cover ids without a
 * picture, repeated lookups, PNG data that is not whole, and the seam between the dialog's face
 * and its dots.
 */
#include <gtest/gtest.h>

#include <vector>

#include "dialog/ControlTable.h"
#include "resources/EmbeddedPictures.h"
#include "resources/PngDecoder.h"
#include "resources/ResourcePictures.h"

namespace corvantix {
namespace {

struct Size {
  int32_t id, width, height;
};

constexpr Size kBitmaps[] = {
    {101, 135, 12},  {102, 135, 12}, {120, 12, 10},   {127, 110, 14}, {131, 303, 75}, {136, 21, 21},
    {145, 666, 428}, {148, 32, 32},  {156, 85, 85},   {202, 8, 8},    {203, 8, 8},    {208, 8, 8},
    {210, 8, 8},     {211, 8, 8},    {212, 8, 8},     {213, 8, 8},    {214, 8, 8},    {215, 8, 8},
    {216, 8, 8},     {217, 96, 96},  {239, 957, 656}, {241, 32, 32},
};
constexpr Size kIcons[] = {
    {5, 32, 32},   {122, 32, 32}, {151, 16, 16}, {152, 16, 16}, {153, 16, 16}, {169, 32, 32},
    {186, 32, 32}, {225, 32, 32}, {231, 32, 32}, {232, 32, 32}, {235, 32, 32}, {236, 32, 32},
    {237, 32, 32}, {240, 32, 32}, {241, 32, 32}, {242, 32, 32},
};

// Rows are packed, four bytes to a pixel with alpha last: pixel (2, 2) of a 32-wide icon has its
// alpha at (2 * 32 + 2) * 4 + 3 = 267. The coordinates must lie inside the picture.
uint8_t alphaAt(const ui::Picture& picture, int32_t x, int32_t y) {
  return picture.rgba[(y * picture.width + x) * 4 + 3];
}

uint32_t pixelAt(const ui::Picture& picture, int32_t x, int32_t y) {
  const uint8_t* p = picture.rgba + (y * picture.width + x) * 4;
  // The bytes are widened before they are shifted, because an int cannot hold a first byte of 128
  // or more moved up 24 bits.
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Stops at the first pixel that is not fully opaque. A picture of zero width or height would count
// as opaque.
bool opaque(const ui::Picture& picture) {
  for (int32_t y = 0; y < picture.height; ++y)
    for (int32_t x = 0; x < picture.width; ++x)
      if (alphaAt(picture, x, y) != 255) return false;
  return true;
}

TEST(ResourcePictures, EveryBitmapDecodesWithItsSize) {
  for (const Size& size : kBitmaps) {
    const ui::Picture picture = resourceBitmap(size.id);
    // Fatal, because opaque() below would read through a null pointer.
    ASSERT_NE(picture.rgba, nullptr) << size.id;
    EXPECT_EQ(picture.width, size.width) << size.id;
    EXPECT_EQ(picture.height, size.height) << size.id;
    // What the dialog blits onto a face must cover its rectangle; only the refusal icon has a mask.
    EXPECT_EQ(opaque(picture), size.id != 148) << size.id;
  }
}

TEST(ResourcePictures, EveryIconDecodesWithItsSizeAndAMask) {
  for (const Size& size : kIcons) {
    const ui::Picture icon = resourceIcon(size.id);
    ASSERT_NE(icon.rgba, nullptr) << size.id;
    EXPECT_EQ(icon.width, size.width) << size.id;
    EXPECT_EQ(icon.height, size.height) << size.id;
    EXPECT_EQ(alphaAt(icon, 0, icon.height - 1), 0) << size.id;  // a corner shows what is behind
    EXPECT_FALSE(opaque(icon)) << size.id;
  }
  // The pad marker's dot sits on the icon's pixel (2, 2), which the dialog puts on the marker point.
  EXPECT_EQ(alphaAt(resourceIcon(122), 2, 2), 255);
  EXPECT_EQ(alphaAt(resourceIcon(122), 8, 8), 0);
}

TEST(ResourcePictures, CursorsPointWithTheirHotSpots) {
  // The second cursor's coordinates differ, so an exchange of x and y would show.
  const struct { int32_t id, hotX, hotY; } cursors[] = {{107, 8, 8}, {109, 2, 1}};
  for (const auto& c : cursors) {
    const ui::CursorPicture cursor = resourceCursor(c.id);
    ASSERT_NE(cursor.picture.rgba, nullptr) << c.id;
    EXPECT_EQ(cursor.picture.width, 32);
    EXPECT_EQ(cursor.picture.height, 32);
    EXPECT_EQ(cursor.hotX, c.hotX);
    EXPECT_EQ(cursor.hotY, c.hotY);
    EXPECT_GT(alphaAt(cursor.picture, c.hotX, c.hotY), 0) << c.id;  // the hot spot is on the hand
  }
}

TEST(ResourcePictures, UnknownIdsGiveEmptyPictures) {
  // Gaps between valid ids are tried too. The kinds must stay apart: 240 is an icon but no bitmap,
  // 239 a bitmap but no icon, and 241 is both but no cursor.
  for (int32_t id : {-1, 0, 100, 204, 209, 240, 1000}) EXPECT_EQ(resourceBitmap(id).rgba, nullptr) << id;
  for (int32_t id : {-1, 0, 6, 239, 1000}) EXPECT_EQ(resourceIcon(id).rgba, nullptr) << id;
  for (int32_t id : {-1, 108, 241}) EXPECT_EQ(resourceCursor(id).picture.rgba, nullptr) << id;
  EXPECT_EQ(resourceCursor(108).hotX, 0);
}

TEST(ResourcePictures, PicturesAreDecodedOnceAndKept) {
  const ui::Picture first = resourceBitmap(239), again = resourceBitmap(239);
  // Equal addresses mean that the second lookup returned the same pixels instead of decoding
  // again.
  EXPECT_EQ(first.rgba, again.rgba);
  EXPECT_NE(resourceBitmap(241).rgba, resourceIcon(241).rgba);  // the logo and the save icon share an id
}

TEST(ResourcePictures, BytesThatAreNotAWholePngDecodeToNothing) {
  std::vector<uint8_t> png;
  for (const EmbeddedPicture& embedded : embeddedPictures())
    if (embedded.kind == PictureKind::bitmap && embedded.id == 239)
      png.assign(embedded.png.begin(), embedded.png.end());
  ASSERT_FALSE(png.empty());
  DecodedPicture picture;
  // The good decode leaves 627,792 pixels in the picture, so the loop below also shows that a
  // failed decode clears what was there.
  ASSERT_TRUE(decodePng(png, picture));
  EXPECT_EQ(picture.rgba.size(), 957u * 656u * 4u);

  const std::vector<std::vector<uint8_t>> broken = {
      {},
      {0x89, 'P', 'N', 'G'},
      std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2),  // cut in its image data
      std::vector<uint8_t>(64, 0xab),
  };
  for (const auto& bytes : broken) {
    EXPECT_FALSE(decodePng(bytes, picture)) << bytes.size();
    EXPECT_TRUE(picture.rgba.empty());
    EXPECT_EQ(picture.width, 0);
  }
}

// The face's ring is the memory dots' ground wherever the dialog blits a dot, so no seam shows.
TEST(ResourcePictures, TheFaceMeetsTheDotsWhereTheTablePlacesThem) {
  const ui::Picture face = resourceBitmap(239), empty = resourceBitmap(203);
  const uint32_t ground = pixelAt(empty, 0, 0);
  for (int16_t id = 121; id <= 145; ++id) {
    // For a control at left 50 and top 30, the dot's picture starts at (49, 31).
    const dialog::ClientRect rect = *dialog::LayoutRect(id);
    // A dot's picture goes to its drawing rectangle's left and 2 below its top.
    const int32_t left = rect.left - 1, top = rect.top - 1 + 2;
    // Offset 7 reaches the last pixel of an 8-pixel dot. The first element names its type so that
    // the bare braces after it can convert to it.
    for (auto [x, y] : {std::pair{left, top}, {left + 7, top}, {left, top + 7}, {left + 7, top + 7}})
      EXPECT_EQ(pixelAt(face, x, y), ground) << "dot " << id << " at " << x << ", " << y;
  }
}

}  // namespace
}  // namespace corvantix
