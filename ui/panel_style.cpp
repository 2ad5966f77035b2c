/*
 * Derives fonts from the application font and label colours from a given palette, computing both
 * afresh on each call, so callers must ask again after a style change.
 */
#include "ui/panel_style.h"

#include <QApplication>
#include <algorithm>

namespace vf::ui {
namespace {

// A font sized in pixels reports a point size of -1, so 10 stands in; the floor of 7 makes both
// captions equal for an 8 point base.
QFont smallerFont(double steps) {
  QFont font = QApplication::font();
  const double base = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
  font.setPointSizeF(std::max(7.0, base - steps));
  return font;
}

}  // namespace

QFont captionFont() {
  return smallerFont(1.0);
}

QFont caption2Font() {
  return smallerFont(2.0);
}

QColor labelColor(const QPalette& palette, double opacity) {
  QColor color = palette.color(QPalette::WindowText);
  color.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
  return color;
}

QColor primaryLabelColor(const QPalette& palette) {
  return labelColor(palette, 0.85);
}

QColor secondaryLabelColor(const QPalette& palette) {
  return labelColor(palette, 0.5);
}

QColor quaternaryLabelColor(const QPalette& palette) {
  return labelColor(palette, 0.1);
}

}  // namespace vf::ui
