#include "ui/info_row.h"

#include <QEvent>
#include <QHBoxLayout>

#include "ui/panel_style.h"

namespace vf {
namespace {

void setTextColor(QLabel& label, const QColor& color) {
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, color);
  label.setPalette(palette);
}

bool isStyleChange(const QEvent* event) {
  return event->type() == QEvent::PaletteChange ||
         event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::FontChange ||
         event->type() == QEvent::ApplicationFontChange;
}

}  // namespace

InfoRow::InfoRow(const QString& label, const QString& value, QWidget* parent)
    : QWidget(parent), label_(new QLabel(label, this)), value_(new QLabel(value, this)) {
  for (QLabel* text : {label_, value_}) {
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  }
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  value_->setAlignment(Qt::AlignRight | Qt::AlignTop);
  value_->setWordWrap(true);
  // The value takes all the width the label leaves, so its lines end at the trailing edge.
  value_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Both texts share one font size and are top-aligned, so their first baselines line up.
  layout->addWidget(label_, 0, Qt::AlignTop);
  layout->addWidget(value_, 1, Qt::AlignTop);
  applyStyle();
}

void InfoRow::applyStyle() {
  label_->setFont(ui::captionFont());
  value_->setFont(ui::captionFont());
  setTextColor(*label_, ui::secondaryLabelColor(palette()));
  setTextColor(*value_, palette().color(QPalette::WindowText));
}

void InfoRow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (isStyleChange(event)) applyStyle();
}

InfoSectionHeader::InfoSectionHeader(const QString& title, QWidget* parent)
    : QLabel(title, parent) {
  setTextFormat(Qt::PlainText);
  applyStyle();
}

void InfoSectionHeader::applyStyle() {
  QFont font = ui::caption2Font();
  font.setWeight(QFont::DemiBold);
  font.setCapitalization(QFont::AllUppercase);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
  // Writes only what differs: its own writes come back as change events.
  if (this->font() != font) setFont(font);
  const QColor wanted =
      ui::secondaryLabelColor(parentWidget() ? parentWidget()->palette() : QPalette());
  if (palette().color(QPalette::WindowText) != wanted) setTextColor(*this, wanted);
}

void InfoSectionHeader::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  // applyStyle() only writes what differs, so its own writes end here.
  if (isStyleChange(event) || event->type() == QEvent::ParentChange) applyStyle();
}

}  // namespace vf
