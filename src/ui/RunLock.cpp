#include "ui/RunLock.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>

namespace quaverly {

namespace {

// A control of the window's own, not a part inside one (a combo box's line edit, a
// scroll bar): every such control carries its name.
bool isNamedControl(const QWidget* widget) {
  const QString name = widget->objectName();
  if (name.isEmpty() || name.startsWith("qt_")) return false;
  return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
         qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractItemView*>(widget) ||
         qobject_cast<const QAbstractSpinBox*>(widget) ||
         qobject_cast<const QPlainTextEdit*>(widget);
}

}  // namespace

RunLock::RunLock(QWidget* window, std::initializer_list<QWidget*> keep) {
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (!isNamedControl(widget) || std::find(keep.begin(), keep.end(), widget) != keep.end())
      continue;
    if (widget->testAttribute(Qt::WA_ForceDisabled)) continue;  // stays as it was
    widget->setEnabled(false);
    disabled_.emplace_back(widget);
  }
}

RunLock::~RunLock() {
  for (const QPointer<QWidget>& widget : disabled_)
    if (widget) widget->setEnabled(true);
}

}  // namespace quaverly
