/*
 * Paints a fixed 750 by 550 picture in code and draws it behind widgets. The first call for the
 * picture runs the painting helpers from back to front into an image that is then kept for the
 * life of the process. Each later paint event only copies or stretches that image, so repainting
 * never runs the helpers again.
 */
#include "ui/PictureBackdrop.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace quaverly {

namespace {

constexpr int pictureWidth = 750, pictureHeight = 550;

void paintWash(QPainter& p) {
  QLinearGradient wash(0, 0, pictureWidth, pictureHeight);
  wash.setColorAt(0.0, QColor(250, 252, 250));
  wash.setColorAt(0.55, QColor(233, 244, 238));
  wash.setColorAt(1.0, QColor(214, 231, 238));
  p.fillRect(0, 0, pictureWidth, pictureHeight, wash);
}

// The outer stop keeps the hue and drops only the alpha, so the glow fades into whatever lies
// beneath it without a visible rim.
void paintGlow(QPainter& p, QPointF centre, qreal radius, QColor colour) {
  QRadialGradient glow(centre, radius);
  glow.setColorAt(0.0, colour);
  colour.setAlpha(0);
  glow.setColorAt(1.0, colour);
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(centre, radius, radius);
}

// Rings spreading from beyond the lower right corner, like sound from a speaker.
void paintRings(QPainter& p) {
  // The centre lies outside the picture, so only arcs show. Radii run from 130 to 548 while the
  // alpha falls from 120 to 32; more than 15 rings would make the alpha negative.
  const QPointF source(pictureWidth + 40, pictureHeight + 30);
  for (int i = 0; i < 12; ++i) {
    const qreal radius = 130 + i * 38;
    p.setPen(QPen(QColor(255, 255, 255, 120 - i * 8), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(source, radius, radius);
  }
}

// Five gently waving lines across the picture, a stave seen from aside.
void paintStave(QPainter& p) {
  for (int line = 0; line < 5; ++line) {
    QPainterPath path;
    // The path starts and ends outside the picture, at x = -10 and x = 758, so no line end shows.
    // The last term lifts the stave by 90 pixels over the full width.
    for (int x = -10; x <= pictureWidth + 10; x += 6) {
      const qreal y = 300 + line * 9 + 26 * std::sin((x + 60) / 170.0) + x * -0.12;
      if (x == -10)
        path.moveTo(x, y);
      else
        path.lineTo(x, y);
    }
    p.setPen(QPen(QColor(60, 150, 110, 26), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
  }
}

// An eighth note: a tilted head, a stem and one flag.
void paintQuaver(QPainter& p, QPointF head, qreal size, QColor colour) {
  p.save();
  p.translate(head);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  // The inner save and restore confine the tilt to the head; the stem and flag are drawn upright
  // from the same origin.
  p.save();
  p.rotate(-22);
  p.drawEllipse(QPointF(0, 0), size * 0.62, size * 0.42);
  p.restore();
  // Up is negative here. At size 15 the stem starts at -43.5 and is 42 high, so it ends at -1.5,
  // inside the head.
  const qreal stemX = size * 0.55, stemTop = -size * 2.9;
  p.drawRect(QRectF(stemX - size * 0.09, stemTop, size * 0.18, -stemTop - size * 0.1));
  QPainterPath flag;
  flag.moveTo(stemX, stemTop);
  flag.cubicTo(stemX + size * 0.2, stemTop + size * 0.9, stemX + size * 1.4, stemTop + size,
               stemX + size * 0.9, stemTop + size * 2.1);
  flag.cubicTo(stemX + size * 1.0, stemTop + size * 1.3, stemX + size * 0.4, stemTop + size * 1.0,
               stemX, stemTop + size * 0.75);
  flag.closeSubpath();
  p.drawPath(flag);
  p.restore();
}

QImage paintPicture() {
  QImage picture(pictureWidth, pictureHeight, QImage::Format_RGB32);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  // The wash must come first: a new QImage holds uninitialised pixels, and this is the only step
  // that covers them all.
  paintWash(p);
  paintGlow(p, QPointF(610, 110), 280, QColor(70, 206, 128, 46));
  paintGlow(p, QPointF(700, 470), 260, QColor(80, 150, 220, 40));
  paintGlow(p, QPointF(90, 520), 220, QColor(70, 206, 128, 22));
  paintRings(p);
  paintStave(p);
  paintQuaver(p, QPointF(560, 210), 15, QColor(40, 120, 90, 34));
  paintQuaver(p, QPointF(622, 168), 11, QColor(40, 120, 90, 28));
  paintQuaver(p, QPointF(668, 236), 19, QColor(40, 120, 90, 30));
  return picture;
}

}  // namespace

const QImage& backgroundPicture() {
  // A QImage, unlike a QPixmap, may outlive the application object at exit.
  static const QImage picture = paintPicture();
  return picture;
}

void paintBackground(QWidget* widget) {
  QPainter p(widget);
  const QImage& picture = backgroundPicture();
  // Both sides must fit for the unscaled copy, which shows the top left part of the picture. An
  // 800 by 500 widget takes the other path and gets the whole picture squeezed to its own shape.
  if (widget->width() <= picture.width() && widget->height() <= picture.height()) {
    p.drawImage(0, 0, picture);
    return;
  }
  // A window wider than the picture gets it stretched, so no edge is left bare.
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(widget->rect(), picture);
}

void PictureBackdrop::paintEvent(QPaintEvent*) {
  paintBackground(this);
}

}  // namespace quaverly
