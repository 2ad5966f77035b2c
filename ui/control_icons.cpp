/*
 * Paints a control icon into a centred square in the given foreground colour. paintControlIcon is
 * the way in: it works out the square, picks one of the shape helpers and restores the painter
 * afterwards, which leaves the helpers free to change pen, brush and render hints. The two
 * camera-face icons first look for a mask picture, loaded once and kept, and fall back to a drawn
 * cube when there is none.
 */
#include "ui/control_icons.h"

#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>

#include "core/viewer/core_resources.h"

namespace vf::ui {
namespace {

// Scales the colour's own alpha instead of replacing it, so a foreground at 0.5 with a factor of
// 0.55 ends at 0.275 and a dimmed icon keeps its shading.
QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(color.alphaF() * alpha));
  return color;
}

QPen thinPen(const QColor& color, double width = 1.2) {
  QPen pen(color, width);
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);
  return pen;
}

// A cube in a two-point view: its top, left and right faces inside a unit box.
struct CubeFaces {
  QPolygonF top;
  QPolygonF left;
  QPolygonF right;
};

// Corners are fractions of the box: in a 16 x 16 box at the origin, topLeft is (1.12, 4.32).
// Neighbouring faces reuse the same points, so their edges meet without gaps.
CubeFaces cubeFaces(const QRectF& box) {
  const auto at = [&box](double x, double y) {
    return QPointF(box.left() + x * box.width(), box.top() + y * box.height());
  };
  const QPointF topBack = at(0.5, 0.04), topLeft = at(0.07, 0.27), topRight = at(0.93, 0.27);
  const QPointF centre = at(0.5, 0.5), bottomLeft = at(0.07, 0.75), bottomRight = at(0.93, 0.75);
  const QPointF bottom = at(0.5, 0.98);
  return {QPolygonF({topBack, topRight, centre, topLeft}),
          QPolygonF({topLeft, centre, bottom, bottomLeft}),
          QPolygonF({centre, topRight, bottomRight, bottom})};
}

// fillTop and fillFront each fill one face at full strength. fillAll overrides them and shades the
// faces 1.0, 0.75 and 0.55, which makes the single colour read as a solid body.
void paintCube(QPainter& painter, const QRectF& box, const QColor& color, bool fillTop,
               bool fillFront, bool fillAll) {
  const CubeFaces faces = cubeFaces(box);
  painter.setPen(Qt::NoPen);
  if (fillAll || fillTop) {
    painter.setBrush(color);
    painter.drawPolygon(faces.top);
  }
  if (fillAll || fillFront) {
    painter.setBrush(withAlpha(color, fillAll ? 0.75 : 1.0));
    painter.drawPolygon(faces.left);
  }
  if (fillAll) {
    painter.setBrush(withAlpha(color, 0.55));
    painter.drawPolygon(faces.right);
  }
  // The outlines come after the fills so that no face covers a shared edge, and without a brush so
  // that they leave the fills alone.
  painter.setBrush(Qt::NoBrush);
  painter.setPen(thinPen(color, 1.0));
  for (const QPolygonF* face : {&faces.top, &faces.left, &faces.right})
    painter.drawPolygon(*face);
}

void paintPerspective(QPainter& painter, const QRectF& box, const QColor& color) {
  // A floor grid seen from above its near edge: the side lines meet toward the horizon.
  const double l = box.left(), r = box.right(), t = box.top() + box.height() * 0.2,
               b = box.bottom();
  // In a 16 x 16 box at the origin the far edge runs from x 4.8 to 11.2 at y 3.2, and the near
  // edge from 0 to 16 at y 16.
  const double farL = l + box.width() * 0.3, farR = r - box.width() * 0.3;
  painter.setPen(thinPen(color));
  painter.setBrush(Qt::NoBrush);
  painter.drawPolygon(
      QPolygonF({QPointF(farL, t), QPointF(farR, t), QPointF(r, b), QPointF(l, b)}));
  for (double f : {1.0 / 3.0, 2.0 / 3.0}) {
    painter.drawLine(QPointF(farL + (farR - farL) * f, t), QPointF(l + (r - l) * f, b));
  }
  for (double f : {0.35, 0.7}) {  // rows crowd together with distance
    const double y = t + (b - t) * f;
    // How far the row lies between the far edge (0) and the near one (1), used to end it exactly
    // on the sloping sides. In the same 16 x 16 box, f 0.35 gives y 7.68 and a line from x 3.12 to
    // 12.88.
    const double w = (y - t) / (b - t);
    painter.drawLine(QPointF(farL + (l - farL) * w, y), QPointF(farR + (r - farR) * w, y));
  }
}

void paintGrid(QPainter& painter, const QRectF& box, const QColor& color) {
  // The inset leaves room for the outer half of the pen, 0.6 wide, inside the box.
  const QRectF square = box.adjusted(1, 1, -1, -1);
  painter.setPen(thinPen(color));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(square);
  for (double f : {1.0 / 3.0, 2.0 / 3.0}) {
    const double x = square.left() + square.width() * f;
    const double y = square.top() + square.height() * f;
    painter.drawLine(QPointF(x, square.top()), QPointF(x, square.bottom()));
    painter.drawLine(QPointF(square.left(), y), QPointF(square.right(), y));
  }
}

void paintHexagonGrid(QPainter& painter, const QRectF& box, const QColor& color, bool multicolor) {
  // A filled disc holding seven dots in a hexagonal pattern, cut out of the disc.
  static const std::array<QColor, 7> kDotColors = {
      QColor(255, 214, 10), QColor(255, 69, 58),  QColor(255, 159, 10), QColor(48, 209, 88),
      QColor(10, 132, 255), QColor(191, 90, 242), QColor(100, 210, 255)};
  const QPointF centre = box.center();
  const double radius = box.width() / 2.0;
  // A 16 wide box has radius 8, a ring of dots at 4.16 and dots of radius 1.6. Ring neighbours are
  // 60 degrees apart, so they are as far from each other as from the centre. Even enlarged to
  // radius 2, the dots stay clear of one another.
  const double spacing = radius * 0.52;
  const double dot = radius * 0.2;

  QPainterPath disc;
  disc.addEllipse(centre, radius, radius);
  QPainterPath dots;
  std::array<QPointF, 7> positions{};
  // Position 0 is the centre and 1 to 6 go round the ring, starting at the right. kDotColors is
  // read with the same index, so its first colour is the centre dot's.
  positions[0] = centre;
  for (int i = 0; i < 6; ++i) {
    const double angle = i * 3.14159265358979323846 / 3.0;
    positions[static_cast<std::size_t>(i) + 1] =
        centre + QPointF(spacing * std::cos(angle), spacing * std::sin(angle));
  }
  for (const QPointF& p : positions)
    dots.addEllipse(p, dot, dot);

  painter.setPen(Qt::NoPen);
  painter.setBrush(withAlpha(color, multicolor ? 0.35 : 1.0));
  painter.drawPath(disc.subtracted(dots));
  if (multicolor) {
    for (std::size_t i = 0; i < positions.size(); ++i) {
      // Each coloured dot is a quarter larger than its hole and overlaps the rim, so no gap shows
      // between dot and disc.
      painter.setBrush(kDotColors[i]);
      painter.drawEllipse(positions[i], dot * 1.25, dot * 1.25);
    }
  }
}

void paintMask(QPainter& painter, const QImage& mask, const QRectF& box, const QColor& color) {
  QImage tinted = mask.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter tint(&tinted);
  // SourceIn keeps the mask's alpha and takes the colour from the fill, so the mask's own colours
  // do not matter. Only the local copy is tinted; the kept mask stays as it was for the next
  // colour.
  tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
  tint.fillRect(tinted.rect(), color);
  tint.end();
  // The mask keeps its proportions: one of 40 x 20 becomes 16 x 8 in a 16 x 16 box, centred with 4
  // free above and below.
  const QSizeF size = QSizeF(mask.size()).scaled(box.size(), Qt::KeepAspectRatio);
  const QRectF target(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, tinted);
}

QImage toQImage(const image::Image& picture) {
  if (picture.empty()) return {};
  const auto format =
      picture.premultiplied ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888;
  // This image only refers to the picture's pixels and must not outlive them, hence the deep copy
  // below.
  QImage view(picture.pixels.data(), picture.width, picture.height,
              static_cast<qsizetype>(picture.rowBytes()), format);
  return view.copy();  // own the pixels
}

}  // namespace

// Both pictures are looked up on the first call, whichever icon is asked for, and kept for the
// life of the program. A failed lookup is kept too, as a null image, and is not tried again.
QImage controlIconResource(ControlIcon icon) {
  static const QImage top = [] {
    const auto picture = coreResourceImage("Camera Top Face");
    return picture ? toQImage(*picture) : QImage();
  }();
  static const QImage front = [] {
    const auto picture = coreResourceImage("Camera Front Face");
    return picture ? toQImage(*picture) : QImage();
  }();
  if (icon == ControlIcon::cameraTopFace) return top;
  if (icon == ControlIcon::cameraFrontFace) return front;
  return {};
}

void paintControlIcon(QPainter& painter, ControlIcon icon, const QRectF& area,
                      const QColor& foreground) {
  // The icon shrinks to fit but never grows past its natural size: an area of 28 x 20 gives a side
  // of 16, one of 12 x 20 a side of 12.
  const double side = std::min({area.width(), area.height(), kControlIconSize});
  const QRectF box(area.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  switch (icon) {
    case ControlIcon::perspective:
      paintPerspective(painter, box, foreground);
      break;
    case ControlIcon::orthographic:
      paintGrid(painter, box, foreground);
      break;
    case ControlIcon::fullColor:
      paintHexagonGrid(painter, box, foreground, true);
      break;
    case ControlIcon::monochrome:
      paintHexagonGrid(painter, box, foreground, false);
      break;
    case ControlIcon::cameraTopFace:
    case ControlIcon::cameraFrontFace:
      if (const QImage mask = controlIconResource(icon); !mask.isNull()) {
        paintMask(painter, mask, box, foreground);
      } else {
        paintCube(painter, box, foreground, icon == ControlIcon::cameraTopFace,
                  icon == ControlIcon::cameraFrontFace, false);
      }
      break;
    case ControlIcon::home:
      paintCube(painter, box, foreground, false, false, true);
      break;
  }
  painter.restore();
}

}  // namespace vf::ui
