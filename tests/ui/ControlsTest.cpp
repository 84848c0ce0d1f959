// Controls by id: rectangles and borders, moving, showing and enabling, texts with their
// change notices, check state, icons, combo items, owner-drawn buttons and statics.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/ui/Drawing.h"
#include "tests/ui/TestPictures.h"
#include "tests/ui/TestTemplates.h"
#include "tests/ui/UiFixture.h"

namespace corvantix::ui {
namespace {

using K = MessageKind;

// The tests here run kTestDialog with a Script: its steps act on the open dialog in order, its
// handler answers messages, and the last step ends the dialog so that run returns.
class Controls : public UiTest {};

TEST_F(Controls, RectanglesFromTheTemplateWithTheBorderOutsideTheClientArea) {
  Script script;
  script.steps = {[](Dialog& dialog) {
    // A hidden sunken-edge placeholder: a plain rectangle, with no window of its own.
    EXPECT_EQ(controlWindowRect(dialog, kPlaceholder), (Rect{15, 65, 150, 78}));
    // The border is one pixel wide, so each side moves in by one: 15 becomes 16 and 150 becomes
    // 149.
    EXPECT_EQ(controlClientArea(dialog, kPlaceholder), (Rect{16, 66, 149, 77}));
    EXPECT_FALSE(controlVisible(dialog, kPlaceholder));
    // The control is known by its id all the same, so code that asks for its widget must expect
    // null.
    EXPECT_EQ(qt::controlWidget(dialog, kPlaceholder), nullptr);
    // The rectangle given is the client area, and the border is added around it: 113 becomes 112
    // on the left, 248 becomes 249 on the right.
    placeControlClientArea(dialog, kPlaceholder, {113, 19, 248, 31});
    EXPECT_EQ(controlWindowRect(dialog, kPlaceholder), (Rect{112, 18, 249, 32}));

    // A bordered edit's widget covers its window rectangle, border included.
    EXPECT_EQ(controlClientArea(dialog, kField), grown(controlWindowRect(dialog, kField), -1));
    placeControlClientArea(dialog, kField, {256, 15, 280, 29});
    // Rect holds edges and QRect holds a size. The client area 256 to 280 by 15 to 29 grows to 255
    // to 281 by 14 to 30, which is 26 by 16.
    EXPECT_EQ(qt::controlWidget(dialog, kField)->geometry(), QRect(255, 14, 26, 16));

    // A drop-down list's window is its selection field; the rest of its rectangle is the list's.
    moveControl(dialog, kGlueCombo, {113, 151, 247, 151 + 656});
    // The 656 pixels of height asked for do not show in the window rectangle, which stays 16 high:
    // 151 to 167.
    EXPECT_EQ(controlWindowRect(dialog, kGlueCombo), (Rect{113, 151, 247, 167}));
    EXPECT_EQ(qt::controlWidget(dialog, kGlueCombo)->geometry(), QRect(113, 151, 134, 16));

    EXPECT_EQ(controlWindowRect(dialog, kOk), (Rect{180, 162, 240, 184}));
    // A push button has no border of this kind, so both rectangles are the same.
    EXPECT_EQ(controlClientArea(dialog, kOk), controlWindowRect(dialog, kOk));
    EXPECT_FALSE(hasControl(dialog, 999));
    // An unknown id gives an empty rectangle instead of a failure; hasControl tells the two cases
    // apart.
    EXPECT_EQ(controlWindowRect(dialog, 999), Rect{});
  }};
  run(kTestDialog, script);
}

TEST_F(Controls, MovingShowingAndEnablingReachTheWidgets) {
  Script script;
  // Messages whose number depends on painting and on the mouse are kept out of the record, so that
  // it can be compared exactly at the end.
  script.quiet = {K::init,  K::drawItem,  K::controlColour,     K::eraseBackground,
                  K::paint, K::mouseMove, K::nonClientMouseMove};
  script.steps = {[](Dialog& dialog) {
                    // Right and bottom lie just outside the control: 65 - 5 gives the width 60 and
                    // 30 - 6 the height 24.
                    moveControl(dialog, kPlainButton, {5, 6, 65, 30});
                    EXPECT_EQ(qt::controlWidget(dialog, kPlainButton)->geometry(), QRect(5, 6, 60, 24));
                    enableControl(dialog, kPlainButton, false);
                    EXPECT_FALSE(controlEnabled(dialog, kPlainButton));
                    EXPECT_FALSE(qt::controlWidget(dialog, kPlainButton)->isEnabled());
                    QTest::mouseClick(qt::controlWidget(dialog, kPlainButton), Qt::LeftButton);  // nothing
                    enableControl(dialog, kPlainButton, true);
                    QTest::mouseClick(qt::controlWidget(dialog, kPlainButton), Qt::LeftButton);
                    showControl(dialog, kPlainButton, false);
                    EXPECT_FALSE(qt::controlWidget(dialog, kPlainButton)->isVisible());
                    EXPECT_FALSE(controlEnabled(dialog, kDisabledButton)) << "disabled by its template";
                  },
                  [](Dialog& dialog) { endDialog(dialog, 1); }};
  run(kTestDialog, script);
  // Two clicks were made but one command arrived: the click on the disabled button sent none, and
  // neither did moving, enabling or hiding it.
  EXPECT_EQ(script.seen, std::vector<Seen>{seen(K::command, kPlainButton)});
}

TEST_F(Controls, AnEditSaysItChangedWhenTypedInAndWhenTheProgramSetsItsText) {
  Script script;
  script.quiet = {K::init,  K::drawItem,  K::controlColour,     K::eraseBackground,
                  K::paint, K::mouseMove, K::nonClientMouseMove};
  std::vector<std::string> textsSeen;
  // The text is read while the notice is being handled, which shows that the control already holds
  // the new text by then.
  script.handler = [&](Dialog& dialog, Message& message) {
    if (message.kind == K::command && message.code == kNotifyEditChange)
      textsSeen.push_back(controlText(dialog, message.id));
    return true;
  };
  script.steps = {[&](Dialog& dialog) {
    EXPECT_EQ(controlText(dialog, kField), "12");
    // The program's own change sends the notice too, so a handler that sets an edit's text in
    // answer to it would be called again from within itself.
    setControlText(dialog, kField, "150");
    // Sent before setControlText returned, with the new text.
    EXPECT_EQ(textsSeen, std::vector<std::string>{"150"});
    EXPECT_EQ(static_cast<QLineEdit*>(qt::controlWidget(dialog, kField))->text(), "150");
    QWidget* field = qt::controlWidget(dialog, kField);
    field->setFocus();
    // Puts the cursor after "150" so that the typed characters are appended wherever focusing left
    // it.
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, "7x");
    setControlText(dialog, kPlainButton, "Renamed");  // not an edit: no notice
    EXPECT_EQ(static_cast<QPushButton*>(qt::controlWidget(dialog, kPlainButton))->text(), "Renamed");
    endDialog(dialog, 1);
  }};
  run(kTestDialog, script);
  // One notice for the program's change and one for each key. The "x" arrives as well, so the
  // field does not limit input to digits.
  EXPECT_EQ(textsSeen, (std::vector<std::string>{"150", "1507", "1507x"}));
  EXPECT_EQ(script.seen, (std::vector<Seen>(3, seen(K::command, kField, kNotifyEditChange))));
}

TEST_F(Controls, ACheckBoxTogglesOnAClickAndNotWhenTheProgramSetsIt) {
  Script script;
  script.quiet = {K::init,  K::drawItem,  K::controlColour,     K::eraseBackground,
                  K::paint, K::mouseMove, K::nonClientMouseMove};
  std::vector<bool> statesAtClick;
  // Records the state as the command arrives; the box has toggled by then, so the handler sees the
  // new state.
  script.handler = [&](Dialog& dialog, Message& message) {
    if (message.kind == K::command) statesAtClick.push_back(isChecked(dialog, message.id));
    return true;
  };
  script.steps = {[](Dialog& dialog) {
                    EXPECT_FALSE(isChecked(dialog, kCheckBox));
                    QTest::mouseClick(qt::controlWidget(dialog, kCheckBox), Qt::LeftButton);
                  },
                  [](Dialog& dialog) {
                    EXPECT_TRUE(isChecked(dialog, kCheckBox));
                    // Clearing the box here sends no command. It also makes the space key below
                    // turn it on again, which is why both recorded states are true.
                    setChecked(dialog, kCheckBox, false);
                    EXPECT_FALSE(static_cast<QCheckBox*>(qt::controlWidget(dialog, kCheckBox))->isChecked());
                    // A key press toggles the box that has the focus, hence the focus before the
                    // space key.
                    qt::controlWidget(dialog, kCheckBox)->setFocus();
                    QTest::keyClick(qt::controlWidget(dialog, kCheckBox), Qt::Key_Space);
                  },
                  [](Dialog& dialog) { endDialog(dialog, 1); }};
  run(kTestDialog, script);
  EXPECT_EQ(statesAtClick, (std::vector<bool>{true, true}));
  // Two commands for three changes: the click and the key, but not setChecked.
  EXPECT_EQ(script.seen, (std::vector<Seen>(2, seen(K::command, kCheckBox))));
}

TEST_F(Controls, AButtonShowsItsIconCentredInPlaceOfItsCaption) {
  const Picture icon = quarteredPicture(32, 32);
  Script script;
  script.steps = {[&](Dialog& dialog) {
    // The caption is cleared first, so that no text takes part in the layout or covers the pixels
    // checked below.
    setControlText(dialog, kIconButton, "");
    setButtonIcon(dialog, kIconButton, icon);
    auto* button = static_cast<QPushButton*>(qt::controlWidget(dialog, kIconButton));
    EXPECT_TRUE(button->text().isEmpty());
    EXPECT_EQ(button->iconSize(), QSize(32, 32));
    // The button (33 x 32) shows the icon's middle: its four colours meet at the centre.
    const QImage shown = button->grab().toImage();
    const QPoint centre(shown.width() / 2, shown.height() / 2);
    // The icon is one pixel narrower than the button, so its colours may meet at x = 16 or 17. The
    // offsets -3 and +2 give 13 and 18, which lie on the right side of the seam either way.
    EXPECT_EQ(shown.pixelColor(centre + QPoint(-3, -3)), QColor(255, 0, 0));
    EXPECT_EQ(shown.pixelColor(centre + QPoint(2, -3)), QColor(0, 255, 0));
    EXPECT_EQ(shown.pixelColor(centre + QPoint(-3, 2)), QColor(0, 0, 255));
    EXPECT_EQ(shown.pixelColor(centre + QPoint(2, 2)), QColor(255, 255, 255));
    endDialog(dialog, 1);
  }};
  run(kTestDialog, script);
}

TEST_F(Controls, ComboItemsWithImagesAndASelectionThatOnlyTheUserAnnounces) {
  const Picture images[] = {plainPicture(16, 16, 0xFF0000), plainPicture(16, 16, 0xFFFF00),
                            plainPicture(16, 16, 0x000000)};
  Script script;
  script.quiet = {K::init,  K::drawItem,  K::controlColour,     K::eraseBackground,
                  K::paint, K::mouseMove, K::nonClientMouseMove};
  std::vector<int32_t> selections;
  script.handler = [&](Dialog& dialog, Message& message) {
    if (message.kind == K::command) selections.push_back(comboSelection(dialog, message.id));
    return true;
  };
  script.steps = {[&](Dialog& dialog) {
                    // One image for each item to come; addComboItem's last argument is the index
                    // into them, so "flat" gets image 1, the yellow one.
                    setComboImages(dialog, kStyleCombo, images);
                    for (int32_t i = 0; const char* name : {"normal", "flat", "eclipse"})
                      addComboItem(dialog, kStyleCombo, name, i++);
                    EXPECT_EQ(comboItemCount(dialog, kStyleCombo), 3);
                    // Adding items selects none of them, and -1 stands for no selection.
                    EXPECT_EQ(comboSelection(dialog, kStyleCombo), -1);
                    setComboSelection(dialog, kStyleCombo, 2);
                    auto* combo = static_cast<QComboBox*>(qt::controlWidget(dialog, kStyleCombo));
                    EXPECT_EQ(combo->currentIndex(), 2);
                    EXPECT_EQ(combo->currentText(), "eclipse");
                    EXPECT_EQ(combo->itemIcon(1).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(255, 255, 0));
                    combo->setFocus();
                    // The user's one step, from item 2 up to item 1. It is the sole change in this
                    // test that sends a notice.
                    QTest::keyClick(combo, Qt::Key_Up);
                  },
                  [](Dialog& dialog) {
                    // With three items, index 7 clears the selection instead of keeping the old
                    // one, and does so without a notice.
                    setComboSelection(dialog, kStyleCombo, 7);  // no such item
                    EXPECT_EQ(comboSelection(dialog, kStyleCombo), -1);
                    endDialog(dialog, 1);
                  }};
  run(kTestDialog, script);
  EXPECT_EQ(script.seen, std::vector<Seen>{seen(K::command, kStyleCombo, kNotifyComboSelectionChange)});
  // The handler already reads the new selection, 1, when the notice comes.
  EXPECT_EQ(selections, std::vector<int32_t>{1});
}

TEST_F(Controls, AnOwnerDrawnButtonIsDrawnByTheProcedureWithItsPressedAndFocusedStates) {
  Script script;
  // Unlike in the tests above, drawItem is not silenced, because its states are what is checked.
  script.quiet = {K::init, K::controlColour, K::eraseBackground, K::paint, K::mouseMove, K::nonClientMouseMove};
  std::vector<Rect> rects;
  script.handler = [&](Dialog& dialog, Message& message) {
    if (message.kind != K::drawItem) return false;
    // Every rectangle is kept, to show at the end that the button is drawn at the same place in
    // the dialog each time, not at its own origin.
    rects.push_back(message.itemRect);
    DeviceContext dc = drawingContext(dialog);
    // Blue while pressed and green otherwise, so a single pixel tells which state was drawn last.
    fillRect(dc, message.itemRect, (message.itemState & kItemSelected) ? 0x0000FF : 0x00FF00);
    return true;
  };
  script.steps = {[](Dialog& dialog) {
                    EXPECT_EQ(facePixel(dialog, {20, 20}), 0x00FF00u) << "drawn at the first paint";
                    // Press and release are sent apart so that the pressed look can be checked
                    // between them.
                    QTest::mousePress(qt::controlWidget(dialog, kSwatch), Qt::LeftButton);
                    EXPECT_EQ(facePixel(dialog, {20, 20}), 0x0000FFu);
                    QTest::mouseRelease(qt::controlWidget(dialog, kSwatch), Qt::LeftButton);
                  },
                  [](Dialog& dialog) { qt::controlWidget(dialog, kPlainButton)->setFocus(); },
                  [](Dialog& dialog) { qt::controlWidget(dialog, kSwatch)->setFocus(); },
                  [](Dialog& dialog) { endDialog(dialog, 1); }};
  run(kTestDialog, script);
  std::vector<uint32_t> states;
  for (const Seen& s : only(script.seen, {K::drawItem})) states.push_back(s.itemState);
  // Painted; focused by the press, pressed, released; the focus gone and back.
  EXPECT_EQ(states,
            (std::vector<uint32_t>{0, kItemFocused, kItemSelected | kItemFocused, kItemFocused, 0, kItemFocused}));
  // Just the completed click sends a command; gaining and losing the focus only redraws the
  // button.
  EXPECT_EQ(only(script.seen, {K::command}), std::vector<Seen>{seen(K::command, kSwatch)});
  for (const Rect& rect : rects) EXPECT_EQ(rect, (Rect{15, 16, 36, 35}));
}

TEST_F(Controls, AStaticPaintsItsBackgroundUnlessTheProcedureAnswersPaintNothing) {
  // Both rounds paint the dialog red and answer the same messages; paintNothing alone differs, so
  // it alone accounts for the label's background.
  for (const bool nothing : {false, true}) {
    Script script;
    script.handler = [nothing](Dialog& dialog, Message& message) {
      if (message.kind == K::paint) {
        DeviceContext dc = drawingContext(dialog);
        fillRect(dc, dialogClientRect(dialog), 0xFF0000);
      }
      if (message.kind == K::controlColour) message.paintNothing = nothing;
      // Both messages must be reported as handled, the paint for the red to stand and
      // controlColour for paintNothing to be heeded.
      return message.kind == K::paint || message.kind == K::controlColour;
    };
    script.steps = {[nothing](Dialog& dialog) {
      const Rect label = controlWindowRect(dialog, kLabel);  // right-aligned "Radius"
      // One pixel in from the corner lies clear of the right-aligned text, so it shows the
      // background: red where the static painted nothing, the dialog's grey where it did.
      EXPECT_EQ(facePixel(dialog, {label.left + 1, label.top + 1}), nothing ? 0xFF0000u : 0xF0F0F0u);
      // The text ends at the right edge, dark on either background.
      const int32_t textWidth = measureText("Radius").width;
      // The limits start at the opposite edges, so the first dark pixel sets both. If there were
      // none, inkLeft would stay at label.right and fail the check on it below.
      int32_t inkLeft = label.right, inkRight = label.left;
      // Ink is a pixel with both red and green below half. The red background fails on its red
      // part and the grey one on both, so the same test works in either round.
      for (int32_t y = label.top; y < label.bottom; ++y)
        for (int32_t x = label.left; x < label.right; ++x)
          if ((facePixel(dialog, {x, y}) >> 8 & 0xFF) < 0x80 && (facePixel(dialog, {x, y}) >> 16) < 0x80) {
            inkLeft = std::min(inkLeft, x);
            inkRight = std::max(inkRight, x);
          }
      // A little room is left for the blank columns around letters: with the right edge at 100 and
      // a text 30 wide, ink must begin at 70 to 72 and end at 97 to 99.
      EXPECT_GE(inkLeft, label.right - textWidth);
      EXPECT_LE(inkLeft, label.right - textWidth + 2);
      EXPECT_GE(inkRight, label.right - 3);
      EXPECT_LT(inkRight, label.right);
      // A sunken edge: shadow above and left, light below and right, outside the client area.
      const Rect centred = controlWindowRect(dialog, kCentredLabel);
      // The points lie three pixels along each side, away from the corners where light and shadow
      // meet. Right and bottom are exclusive, hence the - 1 for the last two.
      EXPECT_EQ(facePixel(dialog, {centred.left, centred.top + 3}), 0xA0A0A0u);
      EXPECT_EQ(facePixel(dialog, {centred.left + 3, centred.top}), 0xA0A0A0u);
      EXPECT_EQ(facePixel(dialog, {centred.right - 1, centred.top + 3}), 0xFFFFFFu);
      EXPECT_EQ(facePixel(dialog, {centred.left + 3, centred.bottom - 1}), 0xFFFFFFu);
      endDialog(dialog, 1);
    }};
    run(kTestDialog, script);
  }
}

// The picture is built on the first call and kept for later ones, so each lookup returns a copy of
// the same picture.
Picture logo() {
  static const Picture picture = quarteredPicture(32, 32);
  return picture;
}

TEST_F(Controls, ABitmapStaticShowsItsPictureAtItsOwnSize) {
  Script script;
  script.steps = {[](Dialog& dialog) {
    const Rect rect = controlWindowRect(dialog, kBitmap);
    EXPECT_EQ(rect, (Rect{180, 65, 212, 97}));
    // The first and last pixels of the 32 by 32 rectangle show the picture's red and white
    // corners, and the pixel just past it shows the dialog's grey, so the picture fills exactly
    // its own size.
    EXPECT_EQ(facePixel(dialog, {180, 65}), 0xFF0000u);
    EXPECT_EQ(facePixel(dialog, {211, 96}), 0xFFFFFFu);
    EXPECT_EQ(facePixel(dialog, {212, 97}), 0xF0F0F0u);
    // A picture set while the dialog is open replaces the one that came from the template, and the
    // next facePixel must already show it.
    setStaticPicture(dialog, kBitmap, plainPicture(32, 32, 0x123456));
    EXPECT_EQ(facePixel(dialog, {190, 70}), 0x123456u);
    endDialog(dialog, 1);
  }};
  // The lookup passed to run supplies pictures by number: 241 gives the logo, and other numbers
  // give an empty picture.
  run(kTestDialog, script, nullptr, [](int32_t id) { return id == 241 ? logo() : Picture{}; });
}

}  // namespace
}  // namespace corvantix::ui
