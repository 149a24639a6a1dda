#include "ui/InterruptedBar.h"

#include <QLabel>
#include <QPushButton>

namespace quaverly {

namespace {

constexpr int barHeight = 30, buttonWidth = 75;

}  // namespace

InterruptedBar::InterruptedBar(QWidget* parent, int width) : QFrame(parent) {
  setObjectName("interruptedBar");
  setFrameStyle(QFrame::Box | QFrame::Plain);
  // A note to act on, in its own colours whatever the style: dark text on light amber.
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(255, 236, 179));
  colours.setColor(QPalette::WindowText, QColor(110, 60, 0));
  setPalette(colours);
  setAutoFillBackground(true);
  resize(width, barHeight);

  text_ = new QLabel(this);
  text_->setObjectName("lInterrupted");
  text_->setTextFormat(Qt::PlainText);  // a folder name is never markup
  text_->setForegroundRole(QPalette::WindowText);
  finish_ = new QPushButton("Finis&h", this);
  finish_->setObjectName("btnFinishRelease");
  finish_->setAccessibleDescription(
      "Finishes the interrupted release with the names and values it started with");
  undo_ = new QPushButton("Un&do", this);
  undo_->setObjectName("btnUndoInterrupted");
  undo_->setAccessibleDescription("Puts back what the interrupted release changed");
  for (QPushButton* button : {finish_, undo_}) button->setAutoDefault(false);

  const int right = this->width() - 4;
  undo_->setGeometry(right - buttonWidth, 3, buttonWidth, barHeight - 6);
  finish_->setGeometry(undo_->x() - 4 - buttonWidth, 3, buttonWidth, barHeight - 6);
  text_->setGeometry(8, 1, finish_->x() - 16, barHeight - 2);
  hide();
}

void InterruptedBar::showText(const QString& text) {
  if (text.isEmpty()) {
    hide();
    return;
  }
  // A long folder name gives up its middle; the whole text is in the tooltip.
  text_->setText(text_->fontMetrics().elidedText(text, Qt::ElideMiddle, text_->width()));
  text_->setToolTip(text);
  setAccessibleName(text);
  show();
  raise();
}

}  // namespace quaverly
