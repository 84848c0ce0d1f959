// The main dialog driven with real mouse and key events: typed values and their commit, the
// slider and pad drags, the lists, the 32-bit rule, the colour choosers, and closing.
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "dialog/CustomControls.h"
#include "dialog/DialogParts.h"
#include "host/RunState.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Drawing.h"
#include "settings/SettingsHistory.h"
#include "tests/dialog/FileDialogDriving.h"
#include "tests/dialog/MainDialogFixture.h"

namespace corvantix::dialog {
namespace {

constexpr int32_t kSunRadiusSlider = 37, kSunRadiusField = 86;
constexpr int32_t kColdHotField = 85;
constexpr int32_t kSunSwatch = 7;
constexpr int32_t kVortices = 48;

// The drawing rectangle of slider 37: its layout rectangle (113, 19, 248, 31) grown by 1.
constexpr ui::Rect kSunRadiusRect{112, 18, 249, 32};
// Of the Flares pad: (291, 230, 376, 315) grown by 1.
constexpr ui::Rect kFlaresPadRect{290, 229, 377, 316};

// A typed value takes effect in two stages: the slider's state follows at once, while the settings
// and the preview wait for one virtual second. The number is read as far as it parses and held to
// 0 to 100, so "12.7" counts as 12, " 42x" as 42 and "0x50" as 0. At the commit the field is
// rewritten when the number was out of range ("150" becomes "100"), while text such as "abc" or
// "12.7" stays.
TEST_F(MainDialogTest, TypedValuesMoveTheSliderAtOnceAndCommitASecondLater) {
  const struct {
    const char* typed;
    int32_t value;           // the slider at once, and the settings after the commit
    const char* shownAfter;  // the field after the commit
  } cases[] = {
      {"150", 100, "100"},   {"abc", 0, "abc"},    {"nan", 0, "nan"}, {"0x50", 0, "0x50"},
      {"1e999", 100, "100"}, {"12.7", 12, "12.7"}, {"-5", 0, "0"},    {" 42x", 42, " 42x"},
  };
  std::vector<Step> steps;
  for (const auto& c : cases) {
    // c is copied because the step runs later, inside runDialog, when this loop is over.
    steps.push_back([&, c](ui::Dialog& dialog) {
      const int32_t rendersBefore = renders();
      typeInto(dialog, kSunRadiusField, c.typed);
      EXPECT_EQ(stateOf(SessionOf(dialog), kSunRadiusSlider).value, c.value) << c.typed;
      EXPECT_EQ(fieldText(dialog, kSunRadiusField), c.typed) << "the text stays as typed";
      // 999 and then 1 bracket the delay: a timer shorter than 1000 ms fails the first check, and
      // a longer one fails the second.
      ui::advanceVirtualClock(999);
      EXPECT_EQ(renders(), rendersBefore) << c.typed << ": nothing renders before the commit";
      ui::advanceVirtualClock(1);
      // A commit renders even when the number is unchanged: "abc", "nan" and "0x50" follow one
      // another and each commits 0.
      EXPECT_EQ(renders(), rendersBefore + 1) << c.typed;
      EXPECT_EQ(callContext.settings->sunRadius, c.value) << c.typed;
      EXPECT_EQ(fieldText(dialog, kSunRadiusField), c.shownAfter) << c.typed;
    });
  }
  steps.push_back([](ui::Dialog& dialog) { click(dialog, kOkId); });
  EXPECT_EQ(runDialog(steps), kPiNoError);
}

// A drag writes the field's text itself. If that counted as typing, the field's timer would run
// out later and render the same value a second time.
TEST_F(MainDialogTest, FieldsTheProgramWritesNeverArmTheCommitTimer) {
  int32_t rendersAfterDrag = 0;
  EXPECT_EQ(runDialog({[&](ui::Dialog& dialog) {
                         const int32_t before = renders();
                         press(dialog, {kSunRadiusRect.left + 30, 25});
                         moveTo(dialog, {kSunRadiusRect.left + 70, 25});
                         EXPECT_EQ(renders(), before) << "nothing renders during the drag";
                         release(dialog, {kSunRadiusRect.left + 70, 25});
                         rendersAfterDrag = renders();
                         EXPECT_EQ(rendersAfterDrag, before + 1) << "the release renders once";
                         // The field shows the dragged value: 66 shifted by 4, over 123 pixels.
                         EXPECT_EQ(fieldText(dialog, kSunRadiusField), "52");
                         ui::advanceVirtualClock(5000);
                         EXPECT_EQ(renders(), rendersAfterDrag);
                       },
                       [](ui::Dialog& dialog) { click(dialog, kOkId); }}),
            kPiNoError);
  EXPECT_EQ(keptSettings().sunRadius, 52);
}

TEST_F(MainDialogTest, EnterWhileTypingClosesWithOkAndCommitsTheTypedNumber) {
  EXPECT_EQ(runDialog({[](ui::Dialog& dialog) {
              typeInto(dialog, kColdHotField, "77");
              // The clock is not advanced after the typing, so the delayed commit cannot have
              // happened; closing with OK must take over the pending number itself.
              QTest::keyClick(ui::qt::controlWidget(dialog, kColdHotField), Qt::Key_Return);
            }}),
            kPiNoError);
  EXPECT_EQ(keptSettings().sunColdHot, 77);
  // dialogResult is 1 after OK and 2 after the ways of cancelling tested below.
  EXPECT_EQ(dialogState->dialogResult, 1);
}

TEST_F(MainDialogTest, APressOnASliderTakesEffectAtOnceAndTheDragFollowsThePointer) {
  const struct {
    // Counted from kSunRadiusRect, whose left is 112: offset 64 is x 176 and gives 47, and offset
    // -40 is x 72, off the control, which holds the value at 0.
    int32_t pressX, dragX;  // offsets from the slider's left
    int32_t atPress, afterDrag;
  } cases[] = {
      {5, 5, 0, 0},
      {128, 128, 100, 100},
      {64, -40, 47, 0},    // dragged left of the track
      {64, 200, 47, 100},  // and right of it
  };
  std::vector<Step> steps;
  for (const auto& c : cases) {
    steps.push_back([c](ui::Dialog& dialog) {
      const int32_t y = 25;
      press(dialog, {kSunRadiusRect.left + c.pressX, y});
      EXPECT_EQ(stateOf(SessionOf(dialog), kSunRadiusSlider).value, c.atPress) << c.pressX;
      // Between press and release the slider follows the pointer beyond its own rectangle, so
      // leaving it neither ends the drag nor loses the value.
      moveTo(dialog, {kSunRadiusRect.left + c.dragX, y});
      release(dialog, {kSunRadiusRect.left + c.dragX, y});
      EXPECT_EQ(stateOf(SessionOf(dialog), kSunRadiusSlider).value, c.afterDrag) << c.pressX << " to " << c.dragX;
      // The cancel at the end would restore the settings, so they are compared while the dialog is
      // still open.
      EXPECT_EQ(callContext.settings->sunRadius, c.afterDrag);
    });
  }
  steps.push_back([](ui::Dialog& dialog) { click(dialog, kCancelId); });
  EXPECT_EQ(runDialog(steps), kPiUserCancelled);
}

// A touchpad tap: the press and its release reach the dialog together, with nothing handled
// between them.
TEST_F(MainDialogTest, ATapOnASliderMovesItAsAHeldPressDoes) {
  const struct {
    int32_t x;  // from the slider's left
    int32_t value;
  } cases[] = {{64, 47}, {128, 100}, {5, 0}};
  std::vector<Step> steps;
  for (const auto& c : cases) {
    steps.push_back([c](ui::Dialog& dialog) {
      QWidget* window = ui::qt::dialogWidget(dialog);
      const QPointF at(kSunRadiusRect.left + c.x, 25);
      QMouseEvent down(QEvent::MouseButtonPress, at, window->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
      QMouseEvent up(QEvent::MouseButtonRelease, at, window->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                     Qt::NoModifier);
      // Events built by hand and passed to sendEvent go straight to the window's handlers, with no
      // pass of the event loop between press and release.
      QCoreApplication::sendEvent(window, &down);
      QCoreApplication::sendEvent(window, &up);
    });
    // Checked in a step of its own: runDialog queues each step, so whatever the tap left in the
    // event queue is handled first.
    steps.push_back([c](ui::Dialog& dialog) {
      EXPECT_EQ(stateOf(SessionOf(dialog), kSunRadiusSlider).value, c.value) << c.x;
      EXPECT_EQ(callContext.settings->sunRadius, c.value) << c.x;
    });
  }
  steps.push_back([](ui::Dialog& dialog) { click(dialog, kCancelId); });
  EXPECT_EQ(runDialog(steps), kPiUserCancelled);
}

// The thumb travels 122 pixels, from 1 to 123 past the rectangle's left, so value 50 lies at 1 +
// 50 * 122 / 100 = 62.
TEST_F(MainDialogTest, SliderThumbsSitWhereTheirValuesSay) {
  const struct { int32_t value, thumbLeft; } cases[] = {{0, 1}, {50, 62}, {100, 123}};
  EXPECT_EQ(runDialog({[&](ui::Dialog& dialog) {
              for (const auto& c : cases) {
                SetSliderValue(SessionOf(dialog), kSunRadiusSlider, c.value);
                EXPECT_EQ(SliderThumbLeft(kSunRadiusRect, c.value, 0, 100), kSunRadiusRect.left + c.thumbLeft);
                // The thumb's left column differs from the track beside it.
                const ui::Point thumb{kSunRadiusRect.left + c.thumbLeft, kSunRadiusRect.top + 5};
                EXPECT_NE(ui::facePixel(dialog, thumb), ui::facePixel(dialog, {thumb.x - 1, thumb.y})) << c.value;
              }
              click(dialog, kCancelId);
            }}),
            kPiUserCancelled);
}

// The pad turns a pointer offset into a unit vector. The expected numbers fit a radius of 33
// pixels: 20 / 33 is 0.606, and z is what remains, sqrt(1 - 0.606 * 0.606) = 0.795. An offset of
// 50 lies past the rim and is pulled back to length 1, which leaves z at 0. With Ctrl, the same 20
// pixels give (0, 0, 1).
TEST_F(MainDialogTest, ThePadFollowsThePointerInsideItsRimAndSnapsOutOfThePageWithCtrl) {
  const ui::Point centre{kFlaresPadRect.left + 43, kFlaresPadRect.top + 41};
  const struct {
    int32_t dx;
    bool ctrl;
    float x, y, z;
  } cases[] = {
      {20, false, 0.606f, 0.0f, 0.795f},
      {50, false, 1.0f, 0.0f, 0.0f},
      {20, true, 0.0f, 0.0f, 1.0f},
  };
  std::vector<Step> steps;
  for (const auto& c : cases) {
    steps.push_back([&, c](ui::Dialog& dialog) {
      if (c.ctrl) {
        // With Ctrl there is no drag: press and release at one point have to be enough for the
        // snap.
        press(dialog, {centre.x + c.dx, centre.y}, Qt::ControlModifier);
      } else {
        press(dialog, centre);
        moveTo(dialog, {centre.x + c.dx, centre.y});
      }
      release(dialog, {centre.x + c.dx, centre.y}, c.ctrl ? Qt::ControlModifier : Qt::NoModifier);
      const SettingsRecord& s = *callContext.settings;
      // The Flares pad sets the spike vector.
      EXPECT_NEAR(s.spikeX, c.x, 0.001) << c.dx << (c.ctrl ? " with Ctrl" : "");
      EXPECT_NEAR(s.spikeY, c.y, 0.001);
      EXPECT_NEAR(s.spikeZ, c.z, 0.001);
    });
  }
  steps.push_back([](ui::Dialog& dialog) {
    // A vector lying in the page puts the marker at the rim: 32 pixels right of the centre column
    // 43 makes 75, on the centre row 41.
    const float rim[3] = {1, 0, 0};
    EXPECT_EQ(PadMarker(kFlaresPadRect, rim), (ui::Point{kFlaresPadRect.left + 75, kFlaresPadRect.top + 41}));
    click(dialog, kOkId);
  });
  EXPECT_EQ(runDialog(steps), kPiNoError);
  // The Ctrl case has to stay last, because its vector is the one OK keeps.
  EXPECT_FLOAT_EQ(keptSettings().spikeZ, 1.0f);
  EXPECT_FLOAT_EQ(keptSettings().flareX, defaultSettings().flareX) << "the other pad is untouched";
}

TEST_F(MainDialogTest, TheListsShowTheStoredGlueAndStyle) {
  opening.sunType = kSunEclipse;
  EXPECT_EQ(runDialog({[](ui::Dialog& dialog) {
              auto* glue = static_cast<QComboBox*>(ui::qt::controlWidget(dialog, kGlueComboId));
              auto* style = static_cast<QComboBox*>(ui::qt::controlWidget(dialog, kStyleComboId));
              EXPECT_EQ(glue->count(), 19);
              EXPECT_EQ(glue->currentIndex(), 0) << "glue mode 1";
              EXPECT_EQ(glue->currentText(), "normal");
              EXPECT_EQ(style->currentText(), "eclipse");
              glue->setFocus();
              // Down moves the list from entry 0 to entry 1. Modes count from 1, so the record
              // then holds glue 2.
              QTest::keyClick(glue, Qt::Key_Down);  // a user's pick
              click(dialog, kOkId);
            }}),
            kPiNoError);
  EXPECT_EQ(keptSettings().glue, 2);
}

TEST_F(MainDialogTest, A32BitImageGreysTheGlueLabelAndDisablesTheGlueControls) {
  const struct {
    int16_t mode;
    bool glueEnabled;
  } cases[] = {{kPiModeRgb, true}, {kPiModeRgb96, false}};
  for (const auto& c : cases) {
    plugin.engine->document = hosts::rampDocument(40, 30, c.mode);
    uint32_t darkest = 255;  // the darkest green sample of the label's text, drawn anew
    runDialog({[&](ui::Dialog& dialog) {
      EXPECT_EQ(ui::controlEnabled(dialog, kGlueComboId), c.glueEnabled) << c.mode;
      EXPECT_EQ(ui::controlEnabled(dialog, kNextGlueId), c.glueEnabled) << c.mode;
      const ui::Rect label = ui::controlWindowRect(dialog, kGlueLabelId);
      RedrawControl(SessionOf(dialog), kGlueLabelId);
      // Finds the text's colour as the darkest pixel of the label. One channel will do for black
      // or grey text, and green is bits 8 to 15 of a pixel.
      for (int32_t y = label.top; y < label.bottom; ++y)
        for (int32_t x = label.left; x < label.right; ++x)
          darkest = std::min(darkest, (ui::facePixel(dialog, {x, y}) >> 8) & 0xFF);
      click(dialog, kCancelId);
    }});
    if (c.glueEnabled) {
      EXPECT_LT(darkest, 0x40u) << "black text";
    } else {
      EXPECT_GE(darkest, 0x80u) << "grey text";
      EXPECT_LE(darkest, 0xA0u) << "grey text, lightened at its edges";
    }
  }
}

// Every way of cancelling puts the preset subset back as it was, but not the sun's centre.
TEST_F(MainDialogTest, CancelEscapeAndTheCloseBoxAllCancel) {
  const struct {
    const char* how;
    void (*close)(ui::Dialog&);
  } cases[] = {
      {"Cancel", [](ui::Dialog& dialog) { click(dialog, kCancelId); }},
      {"Escape", [](ui::Dialog& dialog) { QTest::keyClick(windowOf(dialog), Qt::Key_Escape); }},
      {"close box", [](ui::Dialog& dialog) { ui::qt::dialogWidget(dialog)->close(); }},
  };
  for (const auto& c : cases) {
    SettingsRecord opened{};
    const PiResult result = runDialog({[&](ui::Dialog& dialog) {
                                         // Taken before the first change. callContext.settings is
                                         // the live record, so a pointer to it would show the
                                         // later edits too.
                                         std::memcpy(&opened, callContext.settings, sizeof opened);
                                         typeInto(dialog, kSunRadiusField, "90");
                                         ui::advanceVirtualClock(1000);
                                         click(dialog, kVortices);
                                         press(dialog, {kFlaresPadRect.left + 10, kFlaresPadRect.top + 10});
                                         release(dialog, {kFlaresPadRect.left + 10, kFlaresPadRect.top + 10});
                                         // A click on the preview moves the sun.
                                         press(dialog, {500, 100});
                                         release(dialog, {500, 100});
                                         EXPECT_EQ(callContext.settings->sunRadius, 90);
                                       },
                                       c.close});
    EXPECT_EQ(result, kPiUserCancelled) << c.how;
    EXPECT_EQ(dialogState->dialogResult, 2) << c.how;
    const SettingsRecord kept = keptSettings();
    // takeSnapshot picks the preset subset out of a full record. Both targets start zeroed, so any
    // bytes it leaves alone are equal and memcmp can compare the whole struct.
    SettingsRecord presetsOpened{}, presetsKept{};
    takeSnapshot(opened, presetsOpened);
    takeSnapshot(kept, presetsKept);
    EXPECT_EQ(std::memcmp(&presetsOpened, &presetsKept, sizeof presetsOpened), 0) << c.how;
    EXPECT_NE(kept.xCenterPixel, opened.xCenterPixel) << c.how << ": the centre stays where it was put";
  }
}

// The icon and zoom buttons are pictures on the face: a click leaves the focus where it was, so
// Enter still means OK. Only a text button reached with Tab takes Enter for itself.
TEST_F(MainDialogTest, EnterPressesOkAfterAClickedButtonUnlessTabReachedATextButton) {
  const struct {
    const char* what;
    void (*act)(ui::Dialog&);
    PiResult result;
  } cases[] = {
      {"zoom in until it disables itself",
       [](ui::Dialog& dialog) {
         // The bound of 40 clicks ends the loop if the button stays enabled; the check after it
         // then fails.
         for (int i = 0; i < 40 && ui::controlEnabled(dialog, 32); ++i) click(dialog, 32);
         EXPECT_FALSE(ui::controlEnabled(dialog, 32));
       },
       kPiNoError},
      {"the zoom percentage", [](ui::Dialog& dialog) { click(dialog, 34); }, kPiNoError},
      {"Dice", [](ui::Dialog& dialog) { click(dialog, 72); }, kPiNoError},
      {"Tab to Cancel",
       [](ui::Dialog& dialog) { ui::qt::controlWidget(dialog, kCancelId)->setFocus(Qt::TabFocusReason); },
       kPiUserCancelled},
  };
  for (const auto& c : cases) {
    SettingsRecord before{};
    const PiResult result = runDialog({[&](ui::Dialog& dialog) {
                                         c.act(dialog);
                                         std::memcpy(&before, callContext.settings, sizeof before);
                                       },
                                       [](ui::Dialog& dialog) { QTest::keyClick(windowOf(dialog), Qt::Key_Return); }});
    EXPECT_EQ(result, c.result) << c.what;
    // A cancelled run puts the old settings back, so comparing them with those before Enter would
    // say nothing.
    if (c.result != kPiNoError) continue;
    EXPECT_EQ(dialogState->dialogResult, 1) << c.what;
    const SettingsRecord kept = keptSettings();
    SettingsRecord presetsBefore{}, presetsKept{};
    takeSnapshot(before, presetsBefore);
    takeSnapshot(kept, presetsKept);
    EXPECT_EQ(std::memcmp(&presetsBefore, &presetsKept, sizeof presetsKept), 0)
        << c.what << ": Enter ran no command of its own";
    EXPECT_EQ(kept.previewZoom, before.previewZoom) << c.what;
  }
}

// A terminal's Ctrl-C reaches the command-line host, which answers its abort test from then on:
// the open dialog ends as Cancel does, without waiting for the user.
bool hostWantsCancel = false;
// Answers the host's abort test for as long as the flag is up. Each case lowers it before and
// after its run, so that one request does not reach into the next.
bool hostCancelRequested() { return hostWantsCancel; }

TEST_F(MainDialogTest, TheHostsCancelRequestEndsTheOpenDialogAsCancelDoes) {
  const struct {
    const char* what;
    void (*act)(ui::Dialog&);
  } cases[] = {
      {"the dialog alone",
       [](ui::Dialog&) {
         hostWantsCancel = true;
         // One poll interval is enough for the dialog to notice the flag and end.
         ui::advanceVirtualClock(kHostAbortPollMs);
       }},
      {"a file dialog open over it",
       [](ui::Dialog& dialog) {
         // Registered before the click, which stays in the file dialog's own loop until that
         // dialog is gone. The cancel therefore has to close the file dialog as well, or the step
         // would not go on.
         whenFileDialog([](QFileDialog&) {
           hostWantsCancel = true;
           ui::advanceVirtualClock(kHostAbortPollMs);
         });
         click(dialog, 35);  // Load
       }},
  };
  opening.sunRadius = 30;
  plugin.engine->controls.cancelRequested = hostCancelRequested;
  for (const auto& c : cases) {
    hostWantsCancel = false;
    dialogSeen = false;
    const PiResult result = runDialog({[&c](ui::Dialog& dialog) {
      typeInto(dialog, kSunRadiusField, "90");
      ui::advanceVirtualClock(1000);
      EXPECT_EQ(callContext.settings->sunRadius, 90);
      c.act(dialog);
      EXPECT_TRUE(ui::dialogEnded(dialog)) << c.what;
    }});
    hostWantsCancel = false;
    EXPECT_EQ(result, kPiUserCancelled) << c.what;
    EXPECT_EQ(dialogState->dialogResult, 2) << c.what;
    EXPECT_EQ(keptSettings().sunRadius, 30) << c.what << ": the settings the dialog opened with";
  }
}

TEST_F(MainDialogTest, AColourComesFromTheHostsPickerWhenItOffersOne) {
  // Static, so that the lambda below can use them without a capture.
  static std::string prompt;
  static int16_t initial[3];
  plugin.engine->controls.colourPicker = [](PiColorServicesInfo& request) -> PiResult {
    // The prompt is a length-prefixed string: byte 0 holds the count and the text follows it, with
    // no need for a terminating zero.
    prompt.assign(reinterpret_cast<const char*>(request.pickerPrompt + 1), request.pickerPrompt[0]);
    // Copied before the answer overwrites the components: the picker receives the current colour
    // and returns the new one in the same three places.
    std::memcpy(initial, request.colorComponents, sizeof initial);
    request.colorComponents[0] = 10;
    request.colorComponents[1] = 20;
    request.colorComponents[2] = 250;
    return kPiNoError;
  };
  EXPECT_EQ(runDialog({[](ui::Dialog& dialog) { click(dialog, kSunSwatch); },
                       [](ui::Dialog& dialog) { click(dialog, kOkId); }}),
            kPiNoError);
  EXPECT_EQ(prompt, "Choose the sun color.");
  // Settings hold a component in the high byte of 16 bits, while the picker works with 0 to 255.
  // So 142 arrives for 142 << 8, and an answer of 10 is stored as 10 << 8, which is 2560.
  EXPECT_EQ(initial[0], 142);
  EXPECT_EQ(initial[1], 135);
  EXPECT_EQ(initial[2], 191);
  const SettingsRecord kept = keptSettings();
  EXPECT_EQ(kept.sunRed, 10 << 8);
  EXPECT_EQ(kept.sunGreen, 20 << 8);
  EXPECT_EQ(kept.sunBlue, 250 << 8);
}

TEST_F(MainDialogTest, WithoutTheHostsPickerTheColourDialogChooses) {
  const struct {
    bool accept;
    uint16_t sunRed;
  } cases[] = {{true, 0xAB << 8}, {false, 142 << 8}};
  for (const auto& c : cases) {
    int32_t rendersBefore = 0, rendersAfter = 0;
    EXPECT_EQ(runDialog({[&](ui::Dialog& dialog) {
                           rendersBefore = renders();
                           // Has to be set up before the click, which returns when the colour
                           // dialog has closed. The timer fires inside that dialog's loop, where
                           // it is the active modal widget.
                           QTimer::singleShot(0, [&] {
                             auto* colourDialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
                             ASSERT_NE(colourDialog, nullptr);
                             EXPECT_EQ(colourDialog->currentColor(), QColor(142, 135, 191));
                             colourDialog->setCurrentColor(QColor(0xAB, 0xCD, 0xEF));
                             if (c.accept)
                               colourDialog->accept();
                             else
                               colourDialog->reject();
                           });
                           click(dialog, kSunSwatch);
                           rendersAfter = renders();
                         },
                         [](ui::Dialog& dialog) { click(dialog, kOkId); }}),
              kPiNoError);
    EXPECT_EQ(keptSettings().sunRed, c.sunRed) << c.accept;
    EXPECT_EQ(rendersAfter, rendersBefore + (c.accept ? 1 : 0)) << c.accept;
  }
}

}  // namespace
}  // namespace corvantix::dialog

namespace corvantix::dialog {
namespace {

// Counts at namespace scope, because the hook below is a lambda without captures.
int aboutBoxes = 0;

// The press decides: one that starts on the logo runs the command even if the button comes up at
// (300, 300). The point (60, 625) lies right of the logo's rectangle, which ends at 46, so nothing
// runs.
TEST_F(MainDialogTest, ThePressedLogoRunsItsCommandWhereverTheButtonIsReleased) {
  const ui::Point onLogo{30, 625};
  const struct {
    ui::Point pressAt, releaseAt;
    int aboutBoxes;
  } cases[] = {
      {onLogo, onLogo, 1},
      {onLogo, {300, 300}, 1},    // released outside
      {{60, 625}, {60, 625}, 0},  // beside it
  };
  std::vector<Step> steps;
  for (const auto& c : cases) {
    steps.push_back([c](ui::Dialog& dialog) {
      aboutBoxes = 0;
      SessionOf(dialog).host.showAboutBox = [] { ++aboutBoxes; };
      press(dialog, c.pressAt);
      moveTo(dialog, c.releaseAt);
      release(dialog, c.releaseAt);
    });
    // Looked at a step later, after the events of the release are handled: the mouse capture is
    // gone and dragControl is at -1, even where the press missed the logo.
    steps.push_back([c](ui::Dialog&) {
      EXPECT_EQ(aboutBoxes, c.aboutBoxes) << c.releaseAt.x;
      EXPECT_EQ(ui::capturedDialog(), nullptr);
      EXPECT_EQ(callContext.settings->dragControl, -1);
    });
  }
  steps.push_back([](ui::Dialog& dialog) { click(dialog, kCancelId); });
  EXPECT_EQ(runDialog(steps), kPiUserCancelled);
}

TEST_F(MainDialogTest, AClickOnThePreviewPutsTheSunThereAndRendersAtOnce) {
  // 120 x 90 fits at 100 %: the image sits centred in the pane, its top-left at (621, 142).
  EXPECT_EQ(runDialog({[this](ui::Dialog& dialog) {
              const int32_t before = renders();
              press(dialog, {631, 162});
              // Unlike a slider, the preview renders on the press and not on the release. The
              // point becomes image pixels by taking off the image's corner: 631 - 621 = 10 and
              // 162 - 142 = 20.
              EXPECT_EQ(renders(), before + 1);
              release(dialog, {631, 162});
              EXPECT_EQ(renders(), before + 1) << "no second render at the release";
              EXPECT_EQ(callContext.settings->xCenterPixel, 10);
              EXPECT_EQ(callContext.settings->yCenterPixel, 20);
              click(dialog, kOkId);
            }}),
            kPiNoError);
  // The centre is kept as a fraction of the image besides the pixel: 10 of 120 across and 20 of 90
  // down.
  EXPECT_FLOAT_EQ(keptSettings().xCenter, 10.0f / 120);
  EXPECT_FLOAT_EQ(keptSettings().yCenter, 20.0f / 90);
}

TEST_F(MainDialogTest, ClickedCommandsThatTakeAnUndoStepLeaveNoDotCurrent) {
  const struct {
    int32_t id;
    bool stillCurrent;
    bool undoStep;
  } cases[] = {
      {72, false, true},  // an icon button: an undo step without saving
      {kVortices, false, true},
      {26, true, false},  // Save takes none, its file dialog cancelled
      {23, false, true},
  };
  std::vector<Step> steps;
  for (const auto& c : cases) {
    steps.push_back([c](ui::Dialog& dialog) {
      // Marks a dot by hand before each case, since a command that takes an undo step clears it.
      SessionOf(dialog).dots.states[3] = DotState::current;
      const int32_t undoIndex = workAreaOf(*callContext.runState)->undo.undoIndex;
      // Save opens a file dialog inside the click, so the answer to it must be waiting beforehand.
      if (c.id == 26) whenFileDialog([](QFileDialog& fileDialog) { fileDialog.reject(); });
      click(dialog, c.id);
      EXPECT_EQ(SessionOf(dialog).dots.states[3] == DotState::current, c.stillCurrent) << c.id;
      // Each undo step flips the newest slot.
      EXPECT_EQ(workAreaOf(*callContext.runState)->undo.undoIndex != undoIndex, c.undoStep) << c.id;
    });
  }
  steps.push_back([](ui::Dialog& dialog) { click(dialog, kCancelId); });
  EXPECT_EQ(runDialog(steps), kPiUserCancelled);
}

}  // namespace
}  // namespace corvantix::dialog

namespace corvantix::dialog {
namespace {

TEST_F(MainDialogTest, TheCursorPointsOverThePreviewAndIsTheArrowElsewhereAndAfterRenders) {
  EXPECT_EQ(runDialog({[](ui::Dialog& dialog) {
              // (600, 200) is inside the preview rectangle, 420 to 942 across and -1 to 376 down;
              // (200, 300) further on is left of it.
              moveTo(dialog, {600, 200});
              ui::CursorState cursor = ui::currentCursor();
              EXPECT_EQ(cursor.shape, ui::CursorShape::picture);
              EXPECT_EQ(cursor.picture.hotX, 2);
              EXPECT_EQ(cursor.picture.hotY, 1);
              moveTo(dialog, {200, 300});
              EXPECT_EQ(ui::currentCursor().shape, ui::CursorShape::arrow);
              click(dialog, kVortices);  // renders under the wait cursor, then shows the arrow again
              EXPECT_EQ(ui::currentCursor().shape, ui::CursorShape::arrow);
              click(dialog, kCancelId);
            }}),
            kPiUserCancelled);
}

// The swatch of the sun colour (142, 135, 191), 20 x 20 at (293, 14).
TEST_F(MainDialogTest, ASwatchDrawsItsFramesFaceAndColourByItsState) {
  constexpr ui::Rect swatch{293, 14, 313, 34};
  // 0x8E, 0x87 and 0xBF are 142, 135 and 191, with red in the highest of the three bytes.
  constexpr ui::Rgb sun = 0x8E87BF;
  const struct {
    uint32_t state;
    // Read from the outside in: the outer frame at inset 0, the inner one at inset 1, then inset
    // 2. A selected swatch has black outside and grey inside on both sides instead of the raised
    // edges. Focus pushes the raised frames in by one pixel, so the light edge 0xF0F0F0 moves to
    // inset 1 and the white 0xFFFFFF to inset 2, where the colour was.
    ui::Rgb outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight, atInset2;
  } cases[] = {
      {0, 0xF0F0F0, 0x000000, 0xFFFFFF, 0x808080, sun},
      {ui::kItemSelected, 0x000000, 0x000000, 0x808080, 0x808080, sun},
      // Focused: a black frame first, the raised frames inside it, the face, then the colour.
      {ui::kItemFocused, 0x000000, 0x000000, 0xF0F0F0, 0x000000, 0xFFFFFF},
  };
  EXPECT_EQ(runDialog({[&](ui::Dialog& dialog) {
              for (const auto& c : cases) {
                // Draws straight to the face with a given state, so no real press or focus is
                // needed.
                DrawSwatch(SessionOf(dialog), kSunSwatch, swatch, c.state);
                const auto at = [&](int32_t x, int32_t y) { return ui::facePixel(dialog, {x, y}); };
                // right and bottom are exclusive, so the last column is right - 1 and the last row
                // bottom - 1.
                EXPECT_EQ(at(swatch.left, swatch.top + 5), c.outerTopLeft) << c.state;
                EXPECT_EQ(at(swatch.right - 1, swatch.top + 5), c.outerBottomRight) << c.state;
                EXPECT_EQ(at(swatch.left + 5, swatch.bottom - 1), c.outerBottomRight) << c.state;
                EXPECT_EQ(at(swatch.left + 1, swatch.top + 5), c.innerTopLeft) << c.state;
                EXPECT_EQ(at(swatch.right - 2, swatch.top + 5), c.innerBottomRight) << c.state;
                EXPECT_EQ(at(swatch.left + 2, swatch.top + 9), c.atInset2) << c.state;
                EXPECT_EQ(at(swatch.left + 10, swatch.top + 10), sun) << c.state;
              }
              click(dialog, kCancelId);
            }}),
            kPiUserCancelled);
}

}  // namespace
}  // namespace corvantix::dialog
