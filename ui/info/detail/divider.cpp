/*
 * Draws a separator line whose colour is derived from the parent's palette. The constructor and
 * the change events for a new parent or application palette lead to applyColor, the one place that
 * writes the colour.
 */
#include "ui/info/detail/divider.h"

#include "ui/panel_style.h"

namespace vf::info_rows {

Divider::Divider(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("divider"));
  setFrameShape(QFrame::HLine);
  setFrameShadow(QFrame::Plain);
  applyColor();
}

void Divider::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::ApplicationPaletteChange) {
    applyColor();
  }
}

void Divider::applyColor() {
  // The parent is asked because the divider's own palette already carries the colour written
  // below.
  const QPalette source = parentWidget() ? parentWidget()->palette() : QPalette();
  const QColor wanted = ui::labelColor(source, 0.2);
  if (palette().color(QPalette::WindowText) == wanted) return;  // its own write comes back
  QPalette own = palette();
  own.setColor(QPalette::WindowText, wanted);
  setPalette(own);
}

}  // namespace vf::info_rows
