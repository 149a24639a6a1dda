#pragma once
// Small helpers for placing the controls of a fixed-size page by pixel position.

#include <QFont>
#include <QLabel>
#include <QString>

namespace quaverly {

constexpr int editHeight = 21;
// The green of the check boxes and the clean-up panel.
inline const QColor switchGreen{70, 206, 128};

// A transparent label at (x, y) sized to its text.
QLabel* placeLabel(QWidget* page, const QString& text, int x, int y, const QFont& font);
// A label that stands just left of `control` and ends where the control begins. Its
// access key ("&" in `text`) moves the focus to the control, and the control takes
// the label's text as its accessible name.
QLabel* labelBefore(QWidget* control, const QString& text);
// Makes `label` name `control`: its access key reaches the control, and a screen reader
// calls the control by the label's text (without the "&" and a closing colon).
void nameBy(QLabel* label, QWidget* control);
// The caption as a screen reader says it: without "&" and a closing colon.
QString spokenText(QString caption);
// Paints a check box in the switch green, with its box left of its caption.
void paintGreen(QWidget* control);

}  // namespace quaverly
