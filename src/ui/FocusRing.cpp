#include "ui/FocusRing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>

namespace quaverly {

namespace {

// The control that the ring goes round: an open grid editor counts as its grid.
QWidget* framedControl(QWidget* focus) {
  for (QWidget* at = focus; at; at = at->parentWidget())
    if (auto* view = qobject_cast<QAbstractItemView*>(at)) return view;
  return focus;
}

}  // namespace

const QColor FocusRing::colour{0, 70, 150};

FocusRing::FocusRing(QWidget* window) : QFocusFrame(window) {
  setObjectName("focusRing");
  connect(qApp, &QApplication::focusChanged, this, [this, window](QWidget*, QWidget* now) {
    // Focus in another window (a message box, the dialog) takes the ring away; it comes
    // back with the focus.
    setWidget(now && now->window() == window && !now->isWindow() ? framedControl(now) : nullptr);
  });
}

void FocusRing::paintEvent(QPaintEvent*) {
  if (!widget()) return;
  QPainter p(this);
  p.setPen(QPen(colour, 2));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

}  // namespace quaverly
