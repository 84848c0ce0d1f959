// Drawing onto the face outside the paint cycle, pixel by pixel against what each call must
// produce; and the host's displayPixels drawing into the face through the framebuffer record.
#include <QFontInfo>
#include <set>

#include "hosts/engine/Engine.h"
#include "hosts/engine/EngineInternals.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/qt/QtAccess.h"
#include "tests/ui/TestPictures.h"
#include "tests/ui/TestTemplates.h"
#include "tests/ui/UiFixture.h"

namespace corvantix::ui {
namespace {

// Draws on the face of a small open dialog and reads the pixels back, mostly comparing the exact
// set of changed points with the set expected. onCanvas opens the dialog, paints it white and runs
// the test body in a step; the body takes its own drawing context, and inked then collects every
// point that differs from the background. Because white is that default background, anything drawn
// in white does not count as drawn. The last test lets the host's pixel service write into the
// same face memory.
constexpr Rgb kWhite = 0xFFFFFF;

class Drawing : public UiTest {
 protected:
  // Runs body on a white 120 x 80 face.
  void onCanvas(std::function<void(Dialog&)> body) {
    // The context used for the white fill is local to the step, so a body starts with a new one
    // and no clip, pen or position carried over. endDialog follows the body, also when an ASSERT
    // inside the body returns early, because that leaves the body alone.
    Script script;
    script.steps = {[&](Dialog& dialog) {
      DeviceContext dc = drawingContext(dialog);
      fillRect(dc, dialogClientRect(dialog), kWhite);
      body(dialog);
      endDialog(dialog, 1);
    }};
    run(kCanvas, script);
  }
};

using PointSet = std::set<std::pair<int32_t, int32_t>>;

// The loops cover the 120 x 80 canvas and nothing more. Pass the fill colour as background when a
// test has painted the face in something other than white.
PointSet inked(const Dialog& dialog, Rgb background = kWhite) {
  PointSet points;
  for (int32_t y = 0; y < 80; ++y)
    for (int32_t x = 0; x < 120; ++x)
      if (facePixel(dialog, {x, y}) != background) points.insert({x, y});
  return points;
}

// Right and bottom are exclusive: {10, 10, 15, 11} gives the five points x = 10 to 14 on row 10,
// and a rectangle with no width or height gives none.
PointSet rectPoints(const Rect& r) {
  PointSet points;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) points.insert({x, y});
  return points;
}

// expected is the full set of points, so a missing pixel and a stray one both fail the case.
struct LineCase {
  const char* name;
  int32_t penWidth;
  Point from, to;
  PointSet expected;
};

// With a 1-pixel pen the start is drawn and the end is not, whichever way the line runs: from 15
// to 10 it covers x = 11 to 15. A 2-pixel pen covers at each point the pixel itself and its
// neighbours to the left and above, both ends included: from 50 to 55 on row 30 that is x = 49 to
// 55 on rows 29 and 30.
TEST_F(Drawing, LinesLeaveTheirEndPointUndrawnAndWidePensCoverBothEnds) {
  const LineCase cases[] = {
      {"horizontal", 1, {10, 10}, {15, 10}, rectPoints({10, 10, 15, 11})},
      {"right to left", 1, {15, 20}, {10, 20}, rectPoints({11, 20, 16, 21})},
      {"vertical", 1, {20, 5}, {20, 9}, rectPoints({20, 5, 21, 9})},
      {"diagonal", 1, {30, 10}, {34, 14}, {{30, 10}, {31, 11}, {32, 12}, {33, 13}}},
      {"a single point draws nothing", 1, {5, 5}, {5, 5}, {}},
      {"2 pixels, horizontal", 2, {50, 30}, {55, 30}, rectPoints({49, 29, 56, 31})},
      {"2 pixels, vertical", 2, {60, 30}, {60, 33}, rectPoints({59, 29, 61, 34})},
      {"2 pixels, a single point", 2, {5, 5}, {5, 5}, rectPoints({4, 4, 6, 6})},
  };
  for (const LineCase& c : cases) {
    onCanvas([&](Dialog& dialog) {
      DeviceContext dc = drawingContext(dialog);
      selectPen(dc, {0xFFFF00, c.penWidth});
      drawLine(dc, c.from, c.to);
      EXPECT_EQ(inked(dialog), c.expected) << c.name;
      for (const auto& [x, y] : c.expected) EXPECT_EQ(facePixel(dialog, {x, y}), 0xFFFF00u) << c.name;
      // The position moves to the end point even when nothing was drawn, as in the single-point
      // case.
      EXPECT_EQ(dc.position, c.to) << c.name;
    });
  }
}

TEST_F(Drawing, ConnectedLinesFrameARectangleWithoutGaps) {
  onCanvas([](Dialog& dialog) {
    DeviceContext dc = drawingContext(dialog);
    moveTo(dc, {10, 10});
    // Each line leaves its end corner to the next one, which starts there, and the last ends at
    // 10, 10, which the first has drawn. The lines give 10 + 6 + 10 + 6 = 32 pixels, just the
    // border of an 11 x 7 rectangle.
    for (Point corner : {Point{20, 10}, Point{20, 16}, Point{10, 16}, Point{10, 10}}) lineTo(dc, corner);
    // Corners at 20 and 16 are drawn themselves, so the exclusive edges are 21 and 17.
    PointSet frame = rectPoints({10, 10, 21, 17});
    for (const auto& inside : rectPoints({11, 11, 20, 16})) frame.erase(inside);
    EXPECT_EQ(inked(dialog), frame);
  });
}

TEST_F(Drawing, FilledAndFramedRectanglesAndSinglePixels) {
  onCanvas([](Dialog& dialog) {
    DeviceContext dc = drawingContext(dialog);
    fillRect(dc, {10, 10, 14, 13}, 0xDEDEDE);
    EXPECT_EQ(inked(dialog), rectPoints({10, 10, 14, 13}));
    frameRect(dc, {30, 30, 35, 34}, 0x808080);
    EXPECT_EQ(facePixel(dialog, {30, 30}), 0x808080u);
    EXPECT_EQ(facePixel(dialog, {34, 33}), 0x808080u);
    EXPECT_EQ(facePixel(dialog, {31, 31}), kWhite);
    EXPECT_EQ(facePixel(dialog, {35, 34}), kWhite);
    // 12 is the 4 x 3 fill. 14 is the frame: 5 x 4 = 20 less the 3 x 2 = 6 pixels inside it.
    EXPECT_EQ(inked(dialog).size(), 12u + 14u);
    setPixel(dc, {100, 70}, 0x123456);
    EXPECT_EQ(facePixel(dialog, {100, 70}), 0x123456u);
    // One column left of the face and, on the next line, one right of the last column, 119.
    // Neither may add to the count.
    setPixel(dc, {-1, 3}, 0x123456);  // off the face: nothing
    setPixel(dc, {120, 3}, 0x123456);
    EXPECT_EQ(inked(dialog).size(), 12u + 14u + 1u);
  });
}

TEST_F(Drawing, ClippingToARectangleAndExcludingOne) {
  onCanvas([](Dialog& dialog) {
    DeviceContext dc = drawingContext(dialog);
    // The two calls add up: a 20 x 20 area less a 5 x 5 hole, so 375 pixels stay open to the fill.
    intersectClip(dc, {10, 10, 30, 30});
    excludeClip(dc, {15, 15, 20, 20});
    fillRect(dc, dialogClientRect(dialog), 0x000000);
    PointSet expected = rectPoints({10, 10, 30, 30});
    for (const auto& hole : rectPoints({15, 15, 20, 20})) expected.erase(hole);
    EXPECT_EQ(inked(dialog), expected);

    // Lines, pixels, pictures and text keep to the clip too.
    DeviceContext fresh = drawingContext(dialog);
    // Wipes the black left by the first half. It reaches the whole face because the clip set above
    // belongs to dc and not to this context.
    fillRect(fresh, dialogClientRect(dialog), kWhite);
    intersectClip(fresh, {40, 0, 60, 80});
    // No pen was selected, and the line is expected in black, as checked at 40, 5 below.
    drawLine(fresh, {0, 5}, {119, 5});
    setPixel(fresh, {10, 50}, 0);
    // The picture would cover x = 30 to 79, so the clip cuts it on both sides; 59, 25 is in the
    // last column it may reach.
    drawPicture(fresh, {30, 20}, plainPicture(50, 10, 0x0000FF));
    drawText(fresh, {30, 40}, "Brightness", 0);
    for (const auto& [x, y] : inked(dialog)) EXPECT_TRUE(x >= 40 && x < 60) << x << "," << y;
    EXPECT_EQ(facePixel(dialog, {40, 5}), 0u);
    EXPECT_EQ(facePixel(dialog, {59, 25}), 0x0000FFu);

    resetClip(fresh);
    fillRect(fresh, dialogClientRect(dialog), 0x00FF00);
    // An empty set against green means that every pixel was filled, so nothing of the old clip is
    // left.
    EXPECT_EQ(inked(dialog, 0x00FF00), PointSet{});
  });
}

TEST_F(Drawing, PicturesAreCopiedAndIconsMaskedOrBlended) {
  onCanvas([](Dialog& dialog) {
    DeviceContext dc = drawingContext(dialog);
    // A bitmap's alpha is not looked at.
    const Picture bitmap = makePicture(4, 2, [](int32_t x, int32_t) { return x < 2 ? 0x11223300u : 0x445566FFu; });
    drawPicture(dc, {10, 10}, bitmap);
    EXPECT_EQ(facePixel(dialog, {10, 10}), 0x112233u);
    EXPECT_EQ(facePixel(dialog, {13, 11}), 0x445566u);
    EXPECT_EQ(inked(dialog), rectPoints({10, 10, 14, 12}));

    // Black behind a white icon makes the result show the alpha itself: 0x80 gives 255 * 128 / 255
    // = 128, which is 0x80 in each channel.
    fillRect(dc, {30, 30, 33, 31}, 0x000000);
    const Picture icon = makePicture(3, 1, [](int32_t x, int32_t) {
      const uint32_t alphas[] = {0x00, 0xFF, 0x80};
      return 0xFFFFFF00u | alphas[x];
    });
    drawIcon(dc, {30, 30}, icon);
    EXPECT_EQ(facePixel(dialog, {30, 30}), 0x000000u) << "masked";
    EXPECT_EQ(facePixel(dialog, {31, 30}), 0xFFFFFFu) << "opaque";
    EXPECT_EQ(facePixel(dialog, {32, 30}), 0x808080u) << "half";
    drawIcon(dc, {0, 0}, Picture{});  // a picture that could not be loaded is not drawn
  });
}

TEST_F(Drawing, AFocusRectangleInvertsEveryOtherFramePixelAndASecondOneRemovesIt) {
  onCanvas([](Dialog& dialog) {
    DeviceContext dc = drawingContext(dialog);
    drawFocusRect(dc, {10, 10, 16, 14});
    PointSet expected;
    for (const auto& [x, y] : rectPoints({10, 10, 16, 14}))
      if ((x == 10 || x == 15 || y == 10 || y == 13) && (x + y) % 2 == 0) expected.insert({x, y});
    EXPECT_EQ(inked(dialog), expected);
    EXPECT_EQ(facePixel(dialog, {10, 10}), 0x000000u);
    // Inverting the same pixels again restores them, so the second call must use the very same
    // rectangle.
    drawFocusRect(dc, {10, 10, 16, 14});
    EXPECT_EQ(inked(dialog), PointSet{});
  });
}

TEST_F(Drawing, ArialElevenPixelTextSitsWhereItsMeasuredWidthSays) {
  EXPECT_EQ(QFontInfo(qt::dialogFont()).family(), "Liberation Sans");
  EXPECT_EQ(QFontInfo(qt::dialogFont()).pixelSize(), 11);
  const TextExtent extent = measureText("Brightness");
  // Ranges instead of exact numbers leave some room for differences in how the text is rendered.
  EXPECT_GT(extent.width, 40);
  EXPECT_LT(extent.width, 60);
  EXPECT_GE(extent.height, 12);
  EXPECT_LE(extent.height, 14);
  EXPECT_EQ(measureText("").width, 0);
  EXPECT_GT(measureText("Brightness!").width, extent.width);

  onCanvas([&](Dialog& dialog) {
    DeviceContext dc = drawingContext(dialog);
    fillRect(dc, dialogClientRect(dialog), 0x0000FF);
    // Right-aligned against x = 110: placed at 110 minus the measured width, over a transparent background.
    drawText(dc, {110 - extent.width, 20}, "Brightness", 0xFFFFFF);
    // The starting values lie outside what the checks accept, so text that draws nothing fails:
    // left would stay at 120 and right at -1.
    int32_t left = 120, right = -1, top = 80, bottom = -1;
    for (const auto& [x, y] : inked(dialog, 0x0000FF)) {
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
    EXPECT_GE(left, 110 - extent.width);
    EXPECT_LE(left, 110 - extent.width + 2);
    EXPECT_GE(right, 107);
    EXPECT_LE(right, 110);
    EXPECT_GE(top, 20);
    EXPECT_LT(bottom, 20 + extent.height);
    EXPECT_EQ(facePixel(dialog, {0, 0}), 0x0000FFu) << "the background stays";
  });
}

TEST_F(Drawing, TheHostDrawsIntoTheFaceThroughItsDisplayPixels) {
  const char* pluginPath = std::getenv("CORVANTIX_PLUGIN");
  ASSERT_NE(pluginPath, nullptr);
  std::string error;
  // Held outside onCanvas, so the engine stays open while the body calls the host's service.
  std::unique_ptr<hosts::Engine> engine = hosts::openEngine(pluginPath, error);
  ASSERT_NE(engine, nullptr) << error;
  onCanvas([&](Dialog& dialog) {
    // Three planes of a 4 x 2 map: red, green and blue rising with the column.
    uint8_t planes[3][2][4];
    for (int plane = 0; plane < 3; ++plane)
      for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col)
          planes[plane][row][col] = uint8_t(plane == 0 ? 10 * col : plane == 1 ? 100 : row);
    // The 4, 1 and 8 match the layout of planes: 4 bytes from row to row, 1 from column to column,
    // 8 from plane to plane. The bounds are given as top, left, bottom, right.
    const PiPixelMap map{1, {0, 0, 2, 4}, kPiModeRgb, 4, 1, 8, planes};
    const PiRect32 source{0, 0, 2, 4};
    DeviceContext dc = drawingContext(dialog);
    intersectClip(dc, {0, 0, 9, 80});  // the map's last column falls outside
    const FaceView face = faceView(dc);
    EXPECT_EQ(face.clipBounds, (Rect{0, 0, 9, 80}));
    // The framebuffer points straight at the face's pixels and carries the clip in the same top,
    // left, bottom, right order, unlike Rect, which starts with left.
    PiFramebuffer framebuffer{
        face.pixels,
        face.width,
        face.height,
        face.rowBytes,
        {face.clipBounds.top, face.clipBounds.left, face.clipBounds.bottom, face.clipBounds.right}};
    // Row 5 comes before column 6 here, while facePixel takes x first. Map column 2 of row 1 thus
    // lands at 8, 6 with red 20, green 100 and blue 1, or 0x146401; map column 3 would land at x =
    // 9, outside the clip.
    ASSERT_EQ(hosts::displayPixelsService(&map, &source, 5, 6, &framebuffer), kPiNoError);
    EXPECT_EQ(facePixel(dialog, {6, 5}), 0x006400u);
    EXPECT_EQ(facePixel(dialog, {8, 6}), 0x146401u);
    EXPECT_EQ(facePixel(dialog, {9, 5}), kWhite);
    EXPECT_EQ(inked(dialog), rectPoints({6, 5, 9, 7}));
  });
}

}  // namespace
}  // namespace corvantix::ui
