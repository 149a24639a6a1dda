#pragma once
#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;

namespace quaverly {

// The bar across the top of the page area that stands while the newest run over the
// folder is interrupted: what it did, with Finish and Undo beside it. The window
// decides when it shows and what the buttons do.
class InterruptedBar : public QFrame {
public:
  // As wide as `width`, at the top left of `parent`; moved where it stands by the window.
  InterruptedBar(QWidget* parent, int width);

  // Shows the bar with `text`, or hides it for an empty one.
  void showText(const QString& text);
  QPushButton* finishButton() const { return finish_; }
  QPushButton* undoButton() const { return undo_; }

private:
  QLabel* text_;
  QPushButton *finish_, *undo_;
};

}  // namespace quaverly
