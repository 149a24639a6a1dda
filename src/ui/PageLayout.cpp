/*
 * Positions labels by pixel and ties them to controls, so that one caption serves as visible text,
 * access key and accessible name.
 */
#include "ui/PageLayout.h"

#include <QPalette>

namespace quaverly {

QLabel* placeLabel(QWidget* page, const QString& text, int x, int y, const QFont& font) {
  auto* label = new QLabel(text, page);
  label->setFont(font);
  label->adjustSize();
  label->move(x, y);
  return label;
}

QLabel* labelBefore(QWidget* control, const QString& text) {
  constexpr int gap = 5;
  auto* label = new QLabel(text, control->parentWidget());
  label->adjustSize();
  // The control's geometry must be final by now, since the label copies its top and height: with a
  // control at x 266 and a label 80 wide, the label starts at 181.
  const QRect at = control->geometry();
  label->setGeometry(at.left() - gap - label->width(), at.top(), label->width(), at.height());
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  nameBy(label, control);
  return label;
}

// Drops a single "&", even a trailing one, so "m3u-fi&lename:" becomes "m3u-filename".
QString spokenText(QString caption) {
  QString spoken;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] != '&') {
      spoken += caption[i];
    } else if (i + 1 < caption.size() && caption[i + 1] == '&') {
      spoken += '&';  // "&&" stands for one "&"
      ++i;
    }
  }
  if (spoken.endsWith(':')) spoken.chop(1);
  return spoken.trimmed();
}

void nameBy(QLabel* label, QWidget* control) {
  label->setBuddy(control);
  control->setAccessibleName(spokenText(label->text()));
}

void paintGreen(QWidget* control) {
  // Changes a copy of the control's own palette, so its other colours stay.
  QPalette palette = control->palette();
  // Buttons, check boxes among them, fill their background from the Button role.
  palette.setColor(control->backgroundRole(), switchGreen);
  control->setPalette(palette);
  control->setAutoFillBackground(true);
}

}  // namespace quaverly
