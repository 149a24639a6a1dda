#pragma once
#include <QImage>
#include <QWidget>

namespace quaverly {

// The still picture behind the window and each page, painted once at first use.
const QImage& backgroundPicture();

// A plain widget that shows the background picture behind its children.
class PictureBackdrop : public QWidget {
public:
  explicit PictureBackdrop(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
  void paintEvent(QPaintEvent* event) override;
};

// Paints the picture into any widget, from its top left corner.
void paintBackground(QWidget* widget);

}  // namespace quaverly
