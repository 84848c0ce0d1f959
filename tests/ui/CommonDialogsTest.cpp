// The file and colour dialogs, driven through Qt's own widgets as a user would.
#include <unistd.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Drawing.h"
#include "tests/ui/TestTemplates.h"
#include "tests/ui/UiFixture.h"

namespace corvantix::ui {
namespace {

namespace fs = std::filesystem;
using K = MessageKind;

// Runs act on the modal dialog of type T once it is up (inside its own event loop).
template <typename T>
void whenShown(std::function<void(T&)> act, int triesLeft = 200) {
  // The look is queued, not made at once, so a test can call this first and then start the
  // blocking call that opens the dialog; the look runs inside that dialog's event loop. Each miss
  // queues another with one try fewer: 200 tries make at most 201 looks before the failure is
  // recorded.
  QMetaObject::invokeMethod(
      qApp,
      [act, triesLeft] {
        // A modal dialog of another type counts as not up yet. That lets a test wait for a message
        // box while the file dialog that will raise it is still the active one.
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
          dialog->activateWindow();
          EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
          act(*dialog);
        } else if (triesLeft > 0) {
          whenShown<T>(act, triesLeft - 1);
        } else {
          ADD_FAILURE() << "no such dialog came up";
        }
      },
      Qt::QueuedConnection);
}

// Return is handled before keyClick comes back, so a message box it raises must have its answer
// queued with whenShown beforehand. A failed ASSERT leaves just this helper, not the test that
// called it.
void typeAndEnter(QFileDialog& fileDialog, const QString& name) {
  auto* edit = fileDialog.findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  // Selecting all makes the typed name replace a preset one such as "d.r4u" instead of being added
  // to it.
  edit->selectAll();
  QTest::keyClicks(edit, name);
  QTest::keyClick(edit, Qt::Key_Return);
}

// The names the dialog's list shows once its folder is read.
// The entries the dialog lists (those its filter lets through), once they are all the expected
// ones: the file system model fills itself in the background, some entries before others.
QStringList listedNames(QFileDialog& fileDialog, const QStringList& expected) {
  auto* model = fileDialog.findChild<QFileSystemModel*>();
  const QModelIndex folder = model->index(fileDialog.directory().absolutePath());
  QStringList names;
  (void)QTest::qWaitFor(
      [&] {
        // Each poll starts afresh, so a timeout returns the last snapshot and the caller's
        // comparison shows which names differ.
        names.clear();
        for (int row = 0; row < model->rowCount(folder); ++row) {
          const QModelIndex item = model->index(row, 0, folder);
          // Entries that are not enabled are skipped, so one the filter merely greys out does not
          // count as listed.
          if (model->flags(item) & Qt::ItemIsEnabled) names << item.data().toString();
        }
        // Sorting makes the result independent of row order; the expected names must be given in
        // the same order, "c.R4U" before "d.r4u" and "sub".
        names.sort();
        return names == expected;
      },
      5000);
  return names;
}

// Gives each test a fresh folder with three preset files, one text file and a subfolder, and
// removes it afterwards.
class CommonDialogs : public UiTest {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders;
    // SetUp still clears what an earlier process with that id may have left.
    folder = fs::temp_directory_path() / ("corvantix-ui-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "sub");
    // "b.txt" is there to be filtered out, and "c.R4U" to show that the pattern "*.r4u" ignores
    // case.
    for (const char* name : {"a.r4u", "b.txt", "c.R4U", "d.r4u"}) std::ofstream(folder / name) << "x";
  }
  void TearDown() override { fs::remove_all(folder); }

  // A request both kinds of dialog can use: opening demands an existing file, saving asks before
  // replacing one. Tests change single fields of it afterwards.
  FileDialogRequest presets(FileDialogKind kind) {
    FileDialogRequest request;
    request.kind = kind;
    request.title = kind == FileDialogKind::open ? "Open a settings file" : "Save a settings file";
    request.filterDescription = "Corvantix presets (*.r4u)";
    request.filterPattern = "*.r4u";
    request.defaultExtension = "r4u";
    request.initialFolder = folder.string() + "/";
    request.mustExist = kind == FileDialogKind::open;
    request.overwritePrompt = kind == FileDialogKind::save;
    return request;
  }

  fs::path folder;
};

TEST_F(CommonDialogs, TheOpenDialogShowsItsFilterAndTakesOnlyAFileThatExists) {
  FileDialogRequest request = presets(FileDialogKind::open);
  request.defaultFileName = "d.r4u";
  const fs::path workingFolder = fs::current_path();
  whenShown<QFileDialog>([&](QFileDialog& fileDialog) {
    EXPECT_EQ(fileDialog.windowTitle(), "Open a settings file");
    EXPECT_EQ(fileDialog.nameFilters(), QStringList{"Corvantix presets (*.r4u)"});
    EXPECT_EQ(fileDialog.directory().absolutePath().toStdString(), folder.string());
    EXPECT_EQ(fileDialog.findChild<QLineEdit*>("fileNameEdit")->text(), "d.r4u");
    const QStringList listed{"a.r4u", "c.R4U", "d.r4u", "sub"};
    EXPECT_EQ(listedNames(fileDialog, listed), listed);
    // A name that is not there is refused with a message, and the dialog stays.
    whenShown<QMessageBox>(
        [](QMessageBox& box) { box.button(QMessageBox::Ok) ? box.button(QMessageBox::Ok)->click() : box.reject(); });
    // The box's answer is already queued, because this call does not return until the box is
    // closed. The extension does not help here: there is no "missing.r4u" either.
    typeAndEnter(fileDialog, "missing");
    EXPECT_TRUE(fileDialog.isVisible());
    typeAndEnter(fileDialog, "a");  // the default extension is added
  });
  const auto chosen = runFileDialog(request);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, (folder / "a.r4u").string());
  EXPECT_EQ(fs::current_path(), workingFolder) << "the working folder stays";
}

TEST_F(CommonDialogs, TheSaveDialogAddsTheExtensionAndAsksBeforeReplacing) {
  // A new name gets the default extension.
  whenShown<QFileDialog>([](QFileDialog& fileDialog) { typeAndEnter(fileDialog, "fresh"); });
  // An empty result never equals a string, so a cancelled dialog fails this comparison too.
  EXPECT_EQ(runFileDialog(presets(FileDialogKind::save)), (folder / "fresh.r4u").string());

  // An existing file: the question comes; "No" keeps the dialog, "Yes" takes the file.
  int asked = 0;
  whenShown<QFileDialog>([&](QFileDialog& fileDialog) {
    // Queued before the name is typed, since the question blocks inside typeAndEnter. The second
    // answer is queued after the first is used up, so the two cannot be mixed up.
    whenShown<QMessageBox>([&](QMessageBox& box) {
      ++asked;
      box.button(QMessageBox::No)->click();
    });
    typeAndEnter(fileDialog, "a.r4u");
    EXPECT_TRUE(fileDialog.isVisible());
    whenShown<QMessageBox>([&](QMessageBox& box) {
      ++asked;
      box.button(QMessageBox::Yes)->click();
    });
    typeAndEnter(fileDialog, "a.r4u");
  });
  EXPECT_EQ(runFileDialog(presets(FileDialogKind::save)), (folder / "a.r4u").string());
  EXPECT_EQ(asked, 2);

  // Without the overwrite prompt nothing is asked.
  FileDialogRequest quiet = presets(FileDialogKind::save);
  // No answer to a message box is queued this time, so a question would leave the dialog open.
  quiet.overwritePrompt = false;
  whenShown<QFileDialog>([](QFileDialog& fileDialog) { typeAndEnter(fileDialog, "a.r4u"); });
  EXPECT_EQ(runFileDialog(quiet), (folder / "a.r4u").string());
}

TEST_F(CommonDialogs, ADescriptionWithoutItsPatternIsShownWithIt) {
  FileDialogRequest request = presets(FileDialogKind::save);
  request.filterDescription = "HTML files";
  request.filterPattern = "*.html";
  // The description lacks its pattern, so "HTML files" and "*.html" become one filter text. The
  // presets' description already holds "(*.r4u)" and is shown unchanged in the open test.
  whenShown<QFileDialog>([](QFileDialog& fileDialog) {
    EXPECT_EQ(fileDialog.nameFilters(), QStringList{"HTML files (*.html)"});
    fileDialog.reject();
  });
  EXPECT_FALSE(runFileDialog(request));
}

TEST_F(CommonDialogs, OneFileDialogAtATimeAndNoPathLongerThanItsBuffer) {
  bool secondReturnedAtOnce = false;
  whenShown<QFileDialog>([&](QFileDialog& fileDialog) {
    // This second call is made from within the first dialog's event loop. It must come back empty
    // without showing anything, as no step is queued to close another dialog.
    secondReturnedAtOnce = !runFileDialog(presets(FileDialogKind::open));
    fileDialog.reject();
  });
  EXPECT_FALSE(runFileDialog(presets(FileDialogKind::open)));
  EXPECT_TRUE(secondReturnedAtOnce);

  const fs::path deep = folder / std::string(200, 'f');
  fs::create_directories(deep);
  FileDialogRequest request = presets(FileDialogKind::save);
  request.initialFolder = deep.string();
  // The 1 is the separator and the 4 is ".r4u", which the dialog adds. With a folder path of 230
  // characters the name gets kMaxDialogPath - 235, and the whole path is exactly kMaxDialogPath
  // long.
  const std::string name(kMaxDialogPath - deep.string().size() - 1 - 4, 'n');  // exactly the longest
  whenShown<QFileDialog>([&](QFileDialog& fileDialog) { typeAndEnter(fileDialog, QString::fromStdString(name)); });
  const auto longest = runFileDialog(request);
  ASSERT_TRUE(longest);
  EXPECT_EQ(longest->size(), kMaxDialogPath);
  whenShown<QFileDialog>(
      [&](QFileDialog& fileDialog) { typeAndEnter(fileDialog, QString::fromStdString(name + "n")); });
  EXPECT_FALSE(runFileDialog(request)) << "one character too long";
}

// An open dialog's extra area: a child template with its own procedure.
constexpr ControlTemplate kThumbnailArea[] = {
    {ControlClass::staticText, kFileDialogControlsId, "", 0, {0, 0, 300, 119}},
    {ControlClass::staticText, 123, "", kStyleVisible, {348, 21, 87, 80}},
};
// Template units are not pixels: 300 across become 450, and 453 become 679 (679.5 cut down). The
// visible static at 348 therefore starts at pixel 522, which puts the tested point 530 inside it.
constexpr DialogTemplate kThumbnailTemplate{"TEST_FANCY_OPEN", "", kStyleChild, {0, 0, 453, 131}, 0, 0, kThumbnailArea};

// Shared by the test and areaProcedure through the request's childParameter. The area pointer is
// set at init and used by the test just while the file dialog is up.
struct AreaLog {
  std::vector<Seen> seen;
  std::vector<std::string> paths;
  Dialog* area = nullptr;
};

bool areaProcedure(Dialog& dialog, Message& message) {
  auto& log = *static_cast<AreaLog*>(creationParameter(dialog));
  if (message.kind == K::init) log.area = &dialog;
  log.seen.push_back(seen(message.kind, message.id, message.code));
  if (message.kind == K::notify && message.code == kNotifyFileSelectionChange) log.paths.push_back(message.text);
  // Keeps the statics from painting their own background over the red that the paint branch fills
  // in. The answer counts because the procedure returns true for this message alone.
  if (message.kind == K::controlColour) message.paintNothing = true;
  if (message.kind == K::paint) {
    DeviceContext dc = drawingContext(dialog);
    fillRect(dc, controlClientArea(dialog, 123), 0xFF0000);
  }
  return message.kind == K::controlColour;
}

TEST_F(CommonDialogs, TheOpenDialogCarriesAnAreaThatHearsOfEverySelection) {
  Script owner;
  AreaLog log;
  owner.steps = {[&](Dialog& ownerDialog) {
    // Moves the owner away from the screen's corner, so that centring on it gives a position of
    // its own.
    moveDialog(ownerDialog, {300, 250});
    FileDialogRequest request = presets(FileDialogKind::open);
    request.owner = &ownerDialog;
    request.childTemplate = &kThumbnailTemplate;
    request.childProcedure = areaProcedure;
    request.childParameter = &log;
    whenShown<QFileDialog>([&](QFileDialog& fileDialog) {
      QCoreApplication::processEvents();
      ASSERT_NE(log.area, nullptr);
      QWidget* area = qt::dialogWidget(*log.area);
      EXPECT_TRUE(area->isVisible());
      EXPECT_TRUE(fileDialog.isAncestorOf(area));
      // The area shows what lies right of the placeholder: 229 of the template's 679 pixels.
      EXPECT_EQ(area->size(), QSize(679 - 450, 212));
      // facePixel takes coordinates of the whole template, while the widget begins at pixel 450,
      // so the same point is 530 - 450 = 80 in the grabbed image.
      EXPECT_EQ(facePixel(*log.area, {530, 40}), 0xFF0000u);
      EXPECT_EQ(area->grab().toImage().pixelColor(530 - 450, 40), QColor(255, 0, 0));
      // Centred on its owner.
      const QRect around = qt::dialogWidget(ownerDialog)->frameGeometry(), placed = fileDialog.frameGeometry();
      // With an owner at 300 that is 400 wide and a dialog 640 wide, the left edge would be 300 +
      // (400 - 640) / 2 = 180.
      EXPECT_EQ(placed.x(), around.x() + (around.width() - placed.width()) / 2);
      EXPECT_EQ(placed.y(), around.y() + (around.height() - placed.height()) / 2);

      // The rows must be there before the clicks below, which need each item's rectangle in the
      // list.
      ASSERT_TRUE(listedNames(fileDialog, {"a.r4u", "c.R4U", "d.r4u", "sub"}).contains("c.R4U"));
      auto* list = fileDialog.findChild<QListView*>("listView");
      auto* model = fileDialog.findChild<QFileSystemModel*>();
      for (const char* name : {"d.r4u", "c.R4U"}) {
        const QModelIndex item = model->index(QString::fromStdString((folder / name).string()));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(item).center());
      }
      typeAndEnter(fileDialog, "a.r4u");
    });
    EXPECT_EQ(runFileDialog(request), (folder / "a.r4u").string());
    endDialog(ownerDialog, 1);
  }};
  run(kTestDialog, owner);
  ASSERT_GE(log.seen.size(), 3u);
  EXPECT_EQ(log.seen[0], seen(K::init));
  EXPECT_EQ(only(log.seen, {K::eraseBackground, K::paint}).front(), seen(K::eraseBackground));
  // Typing the final name may bring further selection notices, so just the first two, from the
  // clicks in their order, are compared.
  ASSERT_GE(log.paths.size(), 2u);
  EXPECT_EQ(log.paths[0], (folder / "d.r4u").string());
  EXPECT_EQ(log.paths[1], (folder / "c.R4U").string());
}

TEST_F(CommonDialogs, TheColourDialogStartsAtTheColourGivenAndReturnsTheOneChosen) {
  whenShown<QColorDialog>([](QColorDialog& colourDialog) {
    EXPECT_EQ(colourDialog.currentColor(), QColor(0x12, 0x34, 0x56));
    // Qt's dialog has several line edits; the one for the colour's hex text is known by its
    // leading "#".
    for (QLineEdit* edit : colourDialog.findChildren<QLineEdit*>())
      if (edit->text().startsWith('#')) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, "#ABCDEF");
        QTest::keyClick(edit, Qt::Key_Tab);
      }
    colourDialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  EXPECT_EQ(chooseColour(0x123456), 0xABCDEFu);
  whenShown<QColorDialog>([](QColorDialog& colourDialog) { colourDialog.reject(); });
  EXPECT_FALSE(chooseColour(0x123456));
}

TEST_F(CommonDialogs, CustomColoursLastForTheProcessEvenWhenTheDialogIsCancelled) {
  // The custom colours belong to the process, so this holds as long as no earlier test in it has
  // stored one.
  EXPECT_EQ(customColours()[0], 0u) << "black at first";
  whenShown<QColorDialog>([](QColorDialog& colourDialog) {
    for (QPushButton* button : colourDialog.findChildren<QPushButton*>())
      if (button->text().contains("Custom")) button->click();  // "Add to Custom Colors"
    colourDialog.reject();
  });
  // Cancelling returns no colour, yet the one added to the custom colours before it must stay.
  EXPECT_FALSE(chooseColour(0x336699));
  EXPECT_EQ(customColours()[0], 0x336699u);

  QColorDialog::setCustomColor(0, QColor(1, 2, 3));  // someone else's use of Qt's own store
  QColor offered;
  whenShown<QColorDialog>([&](QColorDialog& colourDialog) {
    // Read while the dialog is up: chooseColour must have put its own colours back into Qt's store
    // by then, over the (1, 2, 3) set above.
    offered = QColorDialog::customColor(0);
    colourDialog.reject();
  });
  chooseColour(0);
  EXPECT_EQ(offered, QColor(0x33, 0x66, 0x99));
}

}  // namespace
}  // namespace corvantix::ui
