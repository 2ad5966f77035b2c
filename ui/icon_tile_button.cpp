/*
 * Paints a fixed-size icon button in layers, each over the one before: icon, selection outline,
 * pressed shade, focus ring. The selected flag is separate from the button's own checked state,
 * and a click does not change it here; the owner sets it through setSelected, which repaints only
 * on a real change.
 */
#include "ui/icon_tile_button.h"

#include <QPainter>

#include "ui/panel_style.h"

namespace vf::ui {

IconTileButton::IconTileButton(ControlIcon icon, bool selectable, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), selectable_(selectable) {
  setFixedSize(kWidth, kHeight);
  // Tab alone gives focus, so a click leaves the focus where it was.
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::ArrowCursor);
}

void IconTileButton::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  update();
}

void IconTileButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF tile = QRectF(rect());
  // Padding of 6 points around the icon.
  paintControlIcon(painter, icon_, tile.adjusted(6, 6, -6, -6), primaryLabelColor(palette()));

  if (selectable_) {
    const double lineWidth = selected_ ? 2.0 : 1.0;
    const QColor stroke =
        selected_ ? labelColor(palette(), 0.8) : labelColor(palette(), 0.5 * 0.35);
    QPen pen(stroke, lineWidth);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The stroke is centred on its path: a width of 2 needs an inset of 1, a width of 1 an inset
    // of 0.5.
    const double inset = lineWidth / 2.0;  // keep the whole stroke inside the tile
    painter.drawRoundedRect(tile.adjusted(inset, inset, -inset, -inset), 6, 6);
  }
  if (isDown()) painter.fillRect(rect(), labelColor(palette(), 0.08));
  // The focus ring only after keyboard navigation, not after a click.
  if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    painter.drawRoundedRect(tile.adjusted(2, 2, -2, -2), 5, 5);
  }
}

}  // namespace vf::ui
