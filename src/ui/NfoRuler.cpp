/*
 * Builds a two-line label that numbers the character columns, in the same fixed-pitch font as the
 * text it measures.
 */
#include "ui/NfoRuler.h"

#include <QLabel>

#include "ui/DialogFonts.h"

namespace quaverly {

namespace {

// The carets mark columns 10, 20 and so on to 80; the closing "80" fills columns 81 and 82.
const char* const rulerText =
    "12345678901234567890123456789012345678901234567890123456789012345678901234567890\n"
    "         ^         ^         ^         ^         ^         ^         ^         ^80";

}  // namespace

QLabel* makeNfoRuler(QWidget* parent) {
  auto* ruler = new QLabel(rulerText, parent);
  ruler->setFont(fixedPitchFont());
  ruler->setTextFormat(Qt::PlainText);
  ruler->setMargin(0);
  ruler->setIndent(0);
  QPalette black = ruler->palette();
  black.setColor(QPalette::WindowText, Qt::black);
  ruler->setPalette(black);
  ruler->adjustSize();
  return ruler;
}

}  // namespace quaverly
