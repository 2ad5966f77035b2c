/*
 * Draws the symbols with QPainter, taking coordinates from fractions of the target rectangle.
 * paintSymbol is the way in: it saves the painter, picks a helper by symbol and restores the
 * painter, which leaves the helpers free to change pen, brush and font. SymbolView calls it from
 * paintEvent; setColor only stores a colour and schedules a repaint.
 */
#include "app/symbols.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/styled_text.h"

namespace vf::app {
namespace {

// The three visible faces of a cube seen from above and the front-left: top, left, right.
struct CubeFaces {
  QPolygonF top;
  QPolygonF left;
  QPolygonF right;
};

// The faces share corner points, so their edges meet without gaps. In a 100 × 100 rectangle at the
// origin, w is 42, rise 22 and side 46, which puts up at (50, 6), left at (8, 28), centre at (50,
// 50) and bottom at (50, 96).
CubeFaces cubeFaces(const QRectF& r) {
  const double cx = r.center().x();
  const double w = r.width() * 0.42;
  const double top = r.top() + r.height() * 0.06;
  const double rise = r.height() * 0.22;
  const double side = r.height() * 0.46;
  const QPointF up(cx, top), left(cx - w, top + rise), right(cx + w, top + rise),
      centre(cx, top + 2 * rise);
  const QPointF leftDown(cx - w, top + rise + side), rightDown(cx + w, top + rise + side),
      bottom(cx, top + 2 * rise + side);
  return {QPolygonF({up, right, centre, left}), QPolygonF({left, centre, bottom, leftDown}),
          QPolygonF({centre, right, rightDown, bottom})};
}

void paintCube(QPainter& p, const QRectF& r, const QColor& color, bool filled) {
  const CubeFaces faces = cubeFaces(r);
  // The outline scales with the width, 100 giving about 4.5, and stays at 1.5 for widths below 33.
  QPen pen(color, std::max(1.5, r.width() / 22.0));
  pen.setJoinStyle(Qt::RoundJoin);
  if (filled) {
    QColor shade = color;
    p.setPen(Qt::NoPen);
    p.setBrush(shade.lighter(125));
    p.drawPolygon(faces.top);
    p.setBrush(shade);
    p.drawPolygon(faces.left);
    p.setBrush(shade.darker(125));
    p.drawPolygon(faces.right);
    return;
  }
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPolygon(faces.top);
  p.drawPolygon(faces.left);
  p.drawPolygon(faces.right);
}

void paintEyeCircle(QPainter& p, const QRectF& r, const QColor& color) {
  QPainterPath disc;
  disc.addEllipse(
      r.adjusted(r.width() * 0.04, r.height() * 0.04, -r.width() * 0.04, -r.height() * 0.04));
  // The eye is cut out of the disc: an almond with a round pupil left standing inside it.
  const QPointF c = r.center();
  const double w = r.width() * 0.32, h = r.height() * 0.2;
  QPainterPath almond;
  almond.moveTo(c.x() - w, c.y());
  // A quadratic curve reaches only half way to its control point, so one placed 2 * h away makes a
  // lid h high: 20 in a 100 high rectangle.
  almond.quadTo(c.x(), c.y() - 2 * h, c.x() + w, c.y());
  almond.quadTo(c.x(), c.y() + 2 * h, c.x() - w, c.y());
  QPainterPath pupil;
  pupil.addEllipse(c, h * 0.72, h * 0.72);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  // The pupil is added after the cut; added before it, the almond would remove it too.
  p.drawPath(disc.subtracted(almond).united(pupil));
}

void paintFolderQuestion(QPainter& p, const QRectF& r, const QColor& color) {
  QPen pen(color, std::max(1.5, r.width() / 22.0));
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const double x = r.left() + r.width() * 0.06, w = r.width() * 0.72;
  const double y = r.top() + r.height() * 0.2, h = r.height() * 0.56;
  QPainterPath folder;
  folder.moveTo(x, y + h);
  folder.lineTo(x, y);
  folder.lineTo(x + w * 0.36, y);
  folder.lineTo(x + w * 0.46, y + h * 0.14);
  folder.lineTo(x + w, y + h * 0.14);
  folder.lineTo(x + w, y + h);
  folder.closeSubpath();
  p.drawPath(folder);
  // The badge: a filled circle at the lower right holding a question mark.
  const double d = r.width() * 0.42;
  // Painted after the folder to cover its lower right corner: at 100 × 100 the badge spans 58 to
  // 100 across and 54 to 96 down, around the corner at (78, 76).
  const QRectF badge(r.right() - d, r.bottom() - d - r.height() * 0.04, d, d);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawEllipse(badge);
  QFont font;
  font.setBold(true);
  font.setPixelSize(int(d * 0.78));
  p.setFont(font);
  p.setPen(QColor(Qt::white));
  p.drawText(badge, Qt::AlignCenter, QStringLiteral("?"));
}

}  // namespace

void paintSymbol(QPainter& painter, Symbol symbol, const QRectF& rect, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  switch (symbol) {
    case Symbol::cube:
      paintCube(painter, rect, color, false);
      break;
    case Symbol::cubeFill:
      paintCube(painter, rect, color, true);
      break;
    case Symbol::eyeCircleFill:
      paintEyeCircle(painter, rect, color);
      break;
    case Symbol::folderBadgeQuestionmark:
      paintFolderQuestion(painter, rect, color);
      break;
  }
  painter.restore();
}

SymbolView::SymbolView(Symbol symbol, int size, QWidget* parent)
    : QWidget(parent), symbol_(symbol), size_(size) {
  setFixedSize(size, size);
}

void SymbolView::setColor(const QColor& color) {
  color_ = color;
  update();
}

void SymbolView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // color_ is invalid until setColor gives it a valid colour. The accent colour is looked up at
  // each paint, so a changed palette shows at the next repaint.
  paintSymbol(painter, symbol_, QRectF(rect()), color_.isValid() ? color_ : accentColor(palette()));
}

}  // namespace vf::app
