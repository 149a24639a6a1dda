#pragma once
#include <QFocusFrame>

namespace quaverly {

// A ring around whichever control of `window` has the focus. The style's own focus
// cues are thin and drawn in the highlight colour, which all but vanishes on the green
// switches; this ring is dark enough to stand out on the picture and on the green.
class FocusRing : public QFocusFrame {
public:
  explicit FocusRing(QWidget* window);

  static const QColor colour;

protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace quaverly
