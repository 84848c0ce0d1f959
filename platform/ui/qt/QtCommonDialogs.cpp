// Qt's own (non-native) file and colour dialogs, so that the open dialog can carry an extra area.
#include <utility>

#include <QColorDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>

#include "platform/ui/Input.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/qt/QtWindow.h"

namespace corvantix::ui::native {

namespace {

QString fromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// Qt reads the patterns from the filter's last parentheses: the description keeps them when it
// shows them already, else they are added.
QString filterOf(const FileDialogRequest& request) {
  const std::string shown = "(" + request.filterPattern + ")";
  const std::string& description = request.filterDescription;
  const bool showsPattern = description.size() >= shown.size() &&
                            description.compare(description.size() - shown.size(), shown.size(), shown) == 0;
  return fromUtf8(showsPattern ? description : description + " " + shown);
}

// The file dialog's own controls take the place of the template's placeholder; the area shows
// what lies to its right.
void addChildArea(QFileDialog& fileDialog, Dialog& area) {
  auto* window = new qt::DialogWindow(area, &fileDialog);
  area.native = window;
  const Control* placeholder = findControl(area, kFileDialogControlsId);
  const int32_t skip = placeholder ? std::clamp(placeholder->windowRect.right, 0, area.clientWidth) : 0;
  window->faceOffset = QPoint(skip, 0);
  window->setFixedSize(area.clientWidth - skip, area.clientHeight);
  for (Control& control : area.controls)
    if (control.controlClass != ControlClass::staticText && control.id != kFileDialogControlsId)
      qt::makeControlWidget(*window, control);
  if (auto* grid = qobject_cast<QGridLayout*>(fileDialog.layout()))
    grid->addWidget(window, 0, grid->columnCount(), grid->rowCount(), 1, Qt::AlignTop);
  QObject::connect(&fileDialog, &QFileDialog::currentChanged,
                   [&area](const QString& path) { fileSelectionChanged(area, path.toStdString()); });
  childAreaCreated(area);
}

// Centred on the owner, or on the screen, and never above or left of the screen's origin.
void centreFileDialog(QWidget& fileDialog, const Dialog* owner) {
  QRect around;
  if (owner && qt::windowOf(*owner))
    around = qt::windowOf(*owner)->frame()->frameGeometry();
  else if (const QScreen* screen = QGuiApplication::primaryScreen())
    around = screen->geometry();
  const QSize size = fileDialog.frameGeometry().size();
  fileDialog.move(std::max(0, around.left() + (around.width() - size.width()) / 2),
                  std::max(0, around.top() + (around.height() - size.height()) / 2));
}

// The file or colour dialog that runs now, if any.
QDialog* runningDialog = nullptr;

// Runs it modally as the one that runs now; the one before comes back after it.
int execAsRunning(QDialog& dialog) {
  QDialog* before = std::exchange(runningDialog, &dialog);
  const int result = dialog.exec();
  runningDialog = before;
  return result;
}

// Centres the dialog as it shows, when its size is final.
class CentreOnShow : public QObject {
 public:
  explicit CentreOnShow(const Dialog* owner) : owner_(owner) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) centreFileDialog(*static_cast<QWidget*>(watched), owner_);
    return false;
  }

 private:
  const Dialog* owner_;
};

}  // namespace

std::optional<std::string> runFileDialog(const FileDialogRequest& request, Dialog* childArea) {
  QWidget* parent = request.owner ? qt::windowOf(*request.owner) : nullptr;
  QFileDialog fileDialog(parent, fromUtf8(request.title));
  fileDialog.setOption(QFileDialog::DontUseNativeDialog);  // Qt's own has no read-only box to hide
  fileDialog.setFont(qt::dialogFont());
  const bool save = request.kind == FileDialogKind::save;
  fileDialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  fileDialog.setFileMode(!save && request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  fileDialog.setOption(QFileDialog::DontConfirmOverwrite, !(save && request.overwritePrompt));
  fileDialog.setNameFilter(filterOf(request));
  fileDialog.setDefaultSuffix(fromUtf8(request.defaultExtension));
  if (!request.initialFolder.empty()) fileDialog.setDirectory(fromUtf8(request.initialFolder));
  if (!request.defaultFileName.empty()) fileDialog.selectFile(fromUtf8(request.defaultFileName));
  if (childArea) {
    // The area comes beside the dialog's own controls, which keep the room they had.
    const QSize plain = fileDialog.sizeHint();
    addChildArea(fileDialog, *childArea);
    fileDialog.resize(plain.width() + qt::windowOf(*childArea)->width(),
                      std::max(plain.height(), qt::windowOf(*childArea)->height()));
  }
  CentreOnShow centring(request.owner);
  fileDialog.installEventFilter(&centring);

  std::optional<std::string> chosen;
  if (execAsRunning(fileDialog) == QDialog::Accepted && !fileDialog.selectedFiles().isEmpty())
    chosen = fileDialog.selectedFiles().first().toStdString();
  if (childArea) destroyWindow(*childArea);  // before the file dialog takes its children along
  return chosen;
}

std::optional<Rgb> runColourDialog(Rgb initial, std::array<Rgb, 16>& customColours) {
  for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, QColor::fromRgb(QRgb(customColours[size_t(i)])));
  QColorDialog colourDialog(QColor::fromRgb(QRgb(initial)));
  colourDialog.setOption(QColorDialog::DontUseNativeDialog);
  colourDialog.setFont(qt::dialogFont());
  const bool accepted = execAsRunning(colourDialog) == QDialog::Accepted;
  for (int i = 0; i < 16; ++i) customColours[size_t(i)] = QColorDialog::customColor(i).rgb() & 0xFFFFFF;
  if (!accepted) return std::nullopt;
  return colourDialog.selectedColor().rgb() & 0xFFFFFF;
}

void cancelCommonDialogs() {
  if (runningDialog) runningDialog->reject();
}

}  // namespace corvantix::ui::native
