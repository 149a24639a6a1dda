#include "ui/WizardStyle.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace quaverly {

namespace {

// The styles that draw every control with the palette it is given, within the frames
// of the fixed layout.
bool keepsTheLook(const QStyle* style) {
  const QString name = style->name().toLower();
  return name == "fusion" || name == "windows" || name == "windowsvista";
}

void setStyleBelow(QWidget* widget, QStyle* style) {
  if (widget->style() != style) widget->setStyle(style);
  for (QWidget* child : widget->findChildren<QWidget*>())
    if (child->style() != style) child->setStyle(style);
}

// Gives the style to every control added later below a widget that has it (a cell
// editor, a drop-down list, a window opened from the wizard).
class StyleKeeper : public QObject {
public:
  explicit StyleKeeper(QStyle* style) : QObject(qApp), style_(style) {
    qApp->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ChildAdded) return false;
    auto* parent = qobject_cast<QWidget*>(watched);
    auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
    if (parent && child && parent->style() == style_) setStyleBelow(child, style_);
    return false;
  }

private:
  QStyle* style_;
};

}  // namespace

void keepWizardStyle(QWidget* window) {
  if (keepsTheLook(QApplication::style())) return;
  static QPointer<QStyle> fusion;
  if (!fusion) {
    fusion = QStyleFactory::create("Fusion");
    if (!fusion) return;
    fusion->setParent(qApp);
    new StyleKeeper(fusion);
  }
  setStyleBelow(window, fusion);
}

}  // namespace quaverly
