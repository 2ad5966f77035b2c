/*
 * Lays out and paints a rounded group of tiles in a single row. Tiles and separators share one
 * horizontal layout, so they appear in the order of the addTile and addSeparator calls.
 */
#include "ui/control_group.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/panel_style.h"

namespace vf::ui {
namespace {

class Separator : public QWidget {
 public:
  explicit Separator(QWidget* parent) : QWidget(parent) {
    setFixedSize(1, 16);
    setObjectName(QStringLiteral("separator"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), labelColor(palette(), 0.5 * 0.3));
  }
};

}  // namespace

ControlGroup::ControlGroup(int spacing, bool outlined, QWidget* parent)
    : QFrame(parent), row_(new QHBoxLayout(this)), outlined_(outlined) {
  row_->setContentsMargins(2, 2, 2, 2);
  row_->setSpacing(spacing);
  // The group keeps the size its row asks for and does not stretch with its surroundings.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ControlGroup::addTile(QWidget* tile) {
  row_->addWidget(tile, 0, Qt::AlignVCenter);
}

void ControlGroup::addSeparator() {
  row_->addWidget(new Separator(this), 0, Qt::AlignVCenter);
  ++separators_;
}

void ControlGroup::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = QRectF(rect());
  QPainterPath clip;
  clip.addRoundedRect(area, 8, 8);
  painter.fillPath(clip, labelColor(palette(), 0.1 * 0.2));
  if (outlined_) {
    painter.setPen(QPen(labelColor(palette(), 0.5 * 0.35), 1.0));
    painter.setBrush(Qt::NoBrush);
    // A pen 1 wide is centred on its path, so the path is moved in by half of that. On the very
    // edge, the outer half of the line would be clipped away.
    painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  }
}

}  // namespace vf::ui
