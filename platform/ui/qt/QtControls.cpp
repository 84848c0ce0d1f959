// Widgets for the controls: push buttons, check boxes, edits, combo boxes, and transparent
// buttons for the owner-drawn ones.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEnterEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "platform/ui/Input.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/qt/QtWindow.h"

namespace corvantix::ui::qt {

namespace {

constexpr int32_t kComboItemHeight = 16;

// Paints nothing: the procedure draws the button on the face below on drawItem.
class OwnerDrawnButton : public QAbstractButton {
 public:
  // Qt changes isDown before it emits these signals, so the state that itemState reads for the
  // redraw is the new one.
  OwnerDrawnButton(DialogWindow& window, int32_t id) : QAbstractButton(&window), window_(window), id_(id) {
    QObject::connect(this, &QAbstractButton::pressed, [this] { redraw(); });
    QObject::connect(this, &QAbstractButton::released, [this] { redraw(); });
  }

 protected:
  void paintEvent(QPaintEvent*) override {}
  void focusInEvent(QFocusEvent* event) override {
    QAbstractButton::focusInEvent(event);
    redraw();
  }
  void focusOutEvent(QFocusEvent* event) override {
    QAbstractButton::focusOutEvent(event);
    redraw();
  }

 private:
  // Looks the control up by id each time and draws nothing when it is not found. The state comes
  // back from this widget's own isDown and hasFocus, by way of itemState.
  void redraw() {
    if (const Control* control = findControl(window_.dialog, id_))
      drawOwnerItem(window_.dialog, id_, native::itemState(window_.dialog, *control));
  }
  DialogWindow& window_;
  int32_t id_;
};

// Per-control tooltips watch the control's own mouse input, as a subclassed control would.
class TooltipWatcher : public QObject {
 public:
  // Tells the tooltip code where the pointer is and returns false, so the control still gets the
  // event itself.
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = static_cast<QWidget*>(watched);
    // Not while the window is going: its children then hear of the pointer leaving.
    auto* window = dynamic_cast<DialogWindow*>(widget->parentWidget());
    // QWidget's destructor deletes the children when the DialogWindow part is already gone, so the
    // dynamic_cast gives null there.
    if (!window) return false;
    const int32_t id = widget->property("corvantixId").toInt();
    switch (event->type()) {
      case QEvent::Enter:
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease: {
        // Qt's enter and mouse events share the base QSinglePointEvent, so one cast serves these
        // four types. A leave event has no position and must stay out of this case.
        const QPoint at = static_cast<QSinglePointEvent*>(event)->globalPosition().toPoint();
        const bool move = event->type() == QEvent::Enter || event->type() == QEvent::MouseMove;
        pointerOverControl(window->dialog, id, move ? MessageKind::mouseMove : MessageKind::leftButtonDown,
                           {at.x(), at.y()});
        break;
      }
      case QEvent::Leave: pointerLeftControl(window->dialog, id); break;
      default: break;
    }
    return false;
  }
};

// The watcher keeps no state and reads the id from the widget, so one instance can serve many
// controls.
TooltipWatcher& tooltipWatcher() {
  static TooltipWatcher* watcher = new TooltipWatcher;  // lives as long as the application
  return *watcher;
}

QIcon iconOf(const Picture& picture) { return QIcon(QPixmap::fromImage(imageOf(picture))); }

// Rebuilds the list only when the count or a text differs, but sets icons, row limit and selection
// on every call. The selection comes last, since clear() and addItem() can change the current
// index.
void syncCombo(QComboBox& combo, const Control& control) {
  bool same = combo.count() == int(control.comboItems.size());
  for (int i = 0; same && i < combo.count(); ++i) same = combo.itemText(i).toStdString() == control.comboItems[i].text;
  if (!same) {
    combo.clear();
    for (const ComboItem& item : control.comboItems) combo.addItem(QString::fromStdString(item.text));
  }
  for (int i = 0; i < combo.count(); ++i) {
    // An index outside comboImages, such as -1, gives an empty icon, which also removes one set
    // earlier.
    const int32_t image = control.comboItems[i].imageIndex;
    const bool hasImage = image >= 0 && image < int32_t(control.comboImages.size());
    combo.setItemIcon(i, hasImage ? iconOf(control.comboImages[image]) : QIcon());
  }
  const QRect field = combo.geometry();
  // The control's rectangle covers the dropped list too: 120 high with a field of 20 leaves 100,
  // and 100 / 16 gives 6 rows. Without room for a row the result is raised to 1.
  combo.setMaxVisibleItems(std::max(1, (height(control.windowRect) - field.height()) / kComboItemHeight));
  if (combo.currentIndex() != control.comboSelection) combo.setCurrentIndex(control.comboSelection);
}

}  // namespace

// The slots hold the dialog by reference and the control by id, so the dialog must outlive the
// widget. Static text returns early and keeps no widget.
void makeControlWidget(DialogWindow& window, Control& control) {
  Dialog& dialog = window.dialog;
  const int32_t id = control.id;
  QWidget* widget = nullptr;
  switch (control.controlClass) {
    case ControlClass::button:
      // Owner-draw is tested first, so a control that also has the check box style still becomes
      // an OwnerDrawnButton.
      if (control.style & kStyleOwnerDraw) {
        auto* button = new OwnerDrawnButton(window, id);
        QObject::connect(button, &QAbstractButton::clicked, [&dialog, id] { buttonClicked(dialog, id); });
        widget = button;
      } else if (control.style & kStyleAutoCheckBox) {
        auto* box = new QCheckBox(&window);
        // clicked is not emitted by setChecked, so a state set by syncControl does not come back
        // as input.
        QObject::connect(box, &QCheckBox::clicked, [&dialog, id](bool checked) { checkClicked(dialog, id, checked); });
        widget = box;
      } else {
        auto* button = new QPushButton(&window);
        button->setDefault(control.style & kStyleDefaultButton);
        QObject::connect(button, &QPushButton::clicked, [&dialog, id] { buttonClicked(dialog, id); });
        widget = button;
      }
      break;
    case ControlClass::edit: {
      auto* edit = new QLineEdit(&window);
      edit->setStyleSheet(borderWidth(control) ? "QLineEdit { border: 1px solid #7a7a7a; padding: 0; }"
                                               : "QLineEdit { border: none; padding: 0; }");
      // textEdited, unlike textChanged, stays silent on setText, so only edits made in the field
      // reach editTyped.
      QObject::connect(edit, &QLineEdit::textEdited,
                       [&dialog, id](const QString& text) { editTyped(dialog, id, text.toStdString()); });
      widget = edit;
      break;
    }
    case ControlClass::comboBox:
    case ControlClass::comboBoxEx: {
      auto* combo = new QComboBox(&window);
      combo->setIconSize(QSize(16, 16));
      // activated reports the user's choice, even of the same item again, and not the
      // setCurrentIndex in syncCombo.
      QObject::connect(combo, &QComboBox::activated, [&dialog, id](int index) { comboPicked(dialog, id, index); });
      widget = combo;
      break;
    }
    case ControlClass::staticText: return;
  }
  widget->setProperty("corvantixId", id);
  const bool tabStop = control.style & kStyleTabStop;
  // A clicked push button leaves the focus where it was, so that Enter still means the default.
  if (qobject_cast<QPushButton*>(widget))
    widget->setFocusPolicy(tabStop ? Qt::TabFocus : Qt::NoFocus);
  else
    widget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
  // Must be set before syncControl, which finds the widget through it and returns at once on null.
  control.native = widget;
  native::syncControl(dialog, control);
}

}  // namespace corvantix::ui::qt

namespace corvantix::ui::native {

// Carries the control's state over to its widget, never the other way. It can run at any time
// after creation, and controls without a widget are skipped.
void syncControl(Dialog& dialog, Control& control) {
  QWidget* widget = qt::widgetOf(control);
  if (!widget) return;
  const Rect rect = controlWindowRect(dialog, control.id);
  const QPoint offset = qt::windowOf(dialog)->faceOffset;
  // Widget coordinates start where the shown part of the face starts: with an offset of 200, a
  // control at 210 sits at 10. This comes before syncCombo, which reads the geometry.
  widget->setGeometry(rect.left - offset.x(), rect.top - offset.y(), width(rect), height(rect));
  widget->setEnabled(control.enabled);
  const QString text = QString::fromUtf8(control.text.data(), qsizetype(control.text.size()));
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    // setText moves the cursor to the end and drops the selection, so equal text is left alone.
    if (edit->text() != text) edit->setText(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    qt::syncCombo(*combo, control);
  } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
    box->setText(text);
    box->setChecked(control.checked);
  } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
    // A picture takes the place of the text; each branch clears what the other one set, so a
    // button can change between them.
    if (control.picture.rgba) {
      button->setIcon(qt::iconOf(control.picture));
      button->setIconSize(QSize(control.picture.width, control.picture.height));
      button->setText(QString());
    } else {
      button->setIcon(QIcon());
      button->setText(text);
    }
  }
  // The property marks a widget that is already watched. Mouse tracking is needed for moves to
  // arrive with no button held.
  if (control.hasTooltip && !widget->property("corvantixTooltip").toBool()) {
    widget->setProperty("corvantixTooltip", true);
    widget->setMouseTracking(true);
    widget->installEventFilter(&qt::tooltipWatcher());
  }
  // Visibility comes last, so a widget first appears with its place and content set.
  widget->setVisible(control.visible);
}

// The two flags can be set together; a control whose widget is no button, or that has none, gives
// 0.
uint32_t itemState(const Dialog&, const Control& control) {
  const auto* button = qobject_cast<const QAbstractButton*>(qt::widgetOf(control));
  if (!button) return 0;
  return (button->isDown() ? kItemSelected : 0u) | (button->hasFocus() ? kItemFocused : 0u);
}

}  // namespace corvantix::ui::native
