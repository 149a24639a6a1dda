#pragma once

class QLabel;
class QWidget;

namespace quaverly {

// The 80-column ruler of the NFO's fixed-pitch text, black on the window's background,
// sized to its text. The caller places it over the first character column.
QLabel* makeNfoRuler(QWidget* parent);

}  // namespace quaverly
