/*
 * Builds one fixed light palette in two passes: a table gives each listed role its colour in the
 * active, inactive and disabled groups alike, then a few roles get a disabled colour of their own.
 * The second pass has to come last, since the first would overwrite it.
 */
#include "ui/WindowPalette.h"

namespace quaverly {

QPalette windowPalette() {
  const QColor face(239, 239, 239), black(Qt::black), white(Qt::white);
  const struct {
    QPalette::ColorRole role;
    QColor colour;
  } roles[] = {
      {QPalette::Window, face},
      {QPalette::WindowText, black},
      {QPalette::Base, white},
      {QPalette::AlternateBase, QColor(247, 247, 247)},
      {QPalette::Text, black},
      {QPalette::PlaceholderText, QColor(110, 110, 110)},
      {QPalette::Button, face},
      {QPalette::ButtonText, black},
      {QPalette::BrightText, white},
      {QPalette::Light, white},
      {QPalette::Midlight, QColor(227, 227, 227)},
      {QPalette::Mid, QColor(184, 184, 184)},
      {QPalette::Dark, QColor(159, 159, 159)},
      {QPalette::Shadow, QColor(118, 118, 118)},
      {QPalette::Highlight, QColor(38, 110, 170)},
      {QPalette::HighlightedText, white},
      {QPalette::Link, QColor(0, 0, 200)},
      {QPalette::LinkVisited, QColor(110, 0, 140)},
      {QPalette::ToolTipBase, QColor(255, 255, 220)},
      {QPalette::ToolTipText, black},
  };
  QPalette palette;
  for (const auto& [role, colour] : roles) palette.setColor(role, colour);  // every group
  // Disabled text stays readable (4.5:1 on the picture): during Make Release every
  // control but Stop is disabled, and the values must still be legible.
  const QColor disabledText(100, 100, 100);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, disabledText);
  // A disabled box drops from white to the window's face grey. Text of grey 100 on 239 still has a
  // contrast of about 5.1:1, against about 5.9:1 on white.
  palette.setColor(QPalette::Disabled, QPalette::Base, face);
  palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(145, 145, 145));
  return palette;
}

}  // namespace quaverly
