#pragma once
#include <QComboBox>

namespace quaverly {

// A drop-down box with typeable text over a list of presets. The text is the value;
// Up and Down step from the preset that the text shows, or to the first preset when
// it shows none (an empty text among them), and the wheel does the same only while
// the box has the focus, so scrolling the page never changes a setting.
class PresetBox : public QComboBox {
public:
  explicit PresetBox(QWidget* parent);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

private:
  void step(int by);
};

}  // namespace quaverly
