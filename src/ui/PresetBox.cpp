#include "ui/PresetBox.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QWheelEvent>
#include <algorithm>

namespace quaverly {

namespace {

// Qt's own interface for a drop-down box gives its value as its name on this
// platform, so a screen reader called the Group-ID box "kv98". This one gives the
// label's text as the name and the text shown as the value.
class PresetBoxAccessible : public QAccessibleWidget {
public:
  explicit PresetBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}
  QString text(QAccessible::Text what) const override {
    const auto* box = static_cast<const QComboBox*>(widget());
    if (what == QAccessible::Name) return box->accessibleName();
    if (what == QAccessible::Value) return box->currentText();
    return QAccessibleWidget::text(what);
  }
};

QAccessibleInterface* presetBoxAccessible(const QString&, QObject* object) {
  auto* box = dynamic_cast<PresetBox*>(object);
  return box ? new PresetBoxAccessible(box) : nullptr;
}

}  // namespace

PresetBox::PresetBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setCompleter(nullptr);            // the typed text is the value; no completion behind it
  setFocusPolicy(Qt::StrongFocus);  // the wheel alone never takes the focus
  static const bool accessibleInstalled = (QAccessible::installFactory(presetBoxAccessible), true);
  (void)accessibleInstalled;
}

void PresetBox::step(int by) {
  if (count() == 0) return;
  // The box's own current index may be a preset that typing has long left behind.
  const int shown = findText(currentText());
  const int next = shown < 0 ? 0 : std::clamp(shown + by, 0, count() - 1);
  if (next == shown) return;
  setCurrentIndex(next);
  // Choosing the index the box already held changes nothing on its own.
  if (currentText() != itemText(next)) setEditText(itemText(next));
}

void PresetBox::keyPressEvent(QKeyEvent* event) {
  const bool plain = !(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
  if (plain && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)) {
    step(event->key() == Qt::Key_Down ? 1 : -1);
    event->accept();
    return;
  }
  QComboBox::keyPressEvent(event);  // Alt+Down opens the list, as everywhere
}

void PresetBox::wheelEvent(QWheelEvent* event) {
  if (!hasFocus()) {
    event->ignore();  // the page underneath gets it
    return;
  }
  const int delta = event->angleDelta().y();
  if (delta != 0) step(delta < 0 ? 1 : -1);
  event->accept();
}

}  // namespace quaverly
