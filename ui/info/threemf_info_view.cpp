/*
 * Shows the facts of a 3MF file as rows, followed by a list of filament colours. The work is split
 * in two: threeMFInfoItems and threeMFFilamentSwatches turn the file information into plain values
 * without touching widgets, and the constructor builds widgets from those values. Each colour line
 * pairs a painted dot with a name that shortens to fit. Absent optional values simply produce no
 * row.
 */
#include "ui/info/threemf_info_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/viewer/swatch_color.h"
#include "platform/text/number_formatting.h"
#include "ui/info/detail/divider.h"
#include "ui/info_row.h"
#include "ui/panel_style.h"

namespace vf {
namespace {

QString fixed(double value, int decimals) {
  return QString::fromStdString(text::formatFixed(value, decimals));
}

// A 14-point circle of the colour inside a white ring of 1.5 points.
class SwatchDot final : public QWidget {
 public:
  SwatchDot(const Color& color, QWidget* parent) : QWidget(parent), color_(color) {
    setObjectName(QStringLiteral("filamentSwatch"));
    setFixedSize(14, 14);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill =
        QColor::fromRgbF(static_cast<float>(color_.red), static_cast<float>(color_.green),
                         static_cast<float>(color_.blue), static_cast<float>(color_.alpha));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(0, 0, 14, 14));
    // The ring lies inside the circle's edge: its centre line is half its width in.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1.5));
    // Half of 1.5 is 0.75 on each side, so the size is 14 - 2 * 0.75 = 12.5 and the ring covers
    // the outer 1.5 points of the fill.
    painter.drawEllipse(QRectF(0.75, 0.75, 12.5, 12.5));
  }

 private:
  Color color_;
};

// One line of text, cut off with an ellipsis at its end when the width runs short.
class ElidedLabel final : public QWidget {
 public:
  ElidedLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    setObjectName(QStringLiteral("filamentName"));
    setFont(ui::captionFont());
    // Takes spare width but keeps the height of one line.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The tooltip keeps the full name readable when the painted one is cut.
    setToolTip(text);
  }

  QString text() const { return text_; }
  QSize sizeHint() const override {
    return {fontMetrics().horizontalAdvance(text_), fontMetrics().height()};
  }
  // Lets a layout squeeze the label down to a lone ellipsis, so a long name does not force the
  // panel wider.
  QSize minimumSizeHint() const override {
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")), fontMetrics().height()};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // The text is shortened at paint time from the current width, so text_ stays whole and a
    // resize needs no extra handling.
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text_, Qt::ElideRight, width()));
  }
  void changeEvent(QEvent* event) override {
    QWidget::changeEvent(event);
    // Both size hints depend on the font's metrics, so the layout must ask for them again.
    if (event->type() == QEvent::FontChange) updateGeometry();
  }

 private:
  QString text_;
};

QWidget* swatchRow(const FilamentSwatch& swatch, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->addWidget(new SwatchDot(swatch.color, row), 0, Qt::AlignVCenter);
  // Stretch 1 gives the name all the width that the fixed dot leaves.
  layout->addWidget(new ElidedLabel(swatch.name, row), 1, Qt::AlignVCenter);
  return row;
}

void addSwatchSection(QVBoxLayout* layout, const std::vector<FilamentSwatch>& swatches,
                      QWidget* parent) {
  layout->addWidget(new info_rows::Divider(parent));
  layout->addWidget(new InfoSectionHeader(QStringLiteral("Filament Colors"), parent));
  // The swatches get a container of their own so that they can sit 4 points apart while the panel
  // keeps its 6.
  auto* list = new QWidget(parent);
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(4);
  for (const FilamentSwatch& swatch : swatches)
    rows->addWidget(swatchRow(swatch, list));
  layout->addWidget(list);
}

}  // namespace

std::vector<ThreeMFInfoItem> threeMFInfoItems(const ThreeMFFileInfo& info, const QLocale& locale) {
  std::vector<ThreeMFInfoItem> items;
  if (info.printerName) {
    items.push_back({QStringLiteral("Printer"), QString::fromStdString(*info.printerName)});
  }
  if (info.plateType) {
    items.push_back({QStringLiteral("Plate"), QString::fromStdString(*info.plateType)});
  }
  // The one row without a condition, so the result is never empty.
  items.push_back(
      {QStringLiteral("Objects"), locale.toString(static_cast<qlonglong>(info.objectCount))});
  if (info.layerHeight) {
    items.push_back({QStringLiteral("Layer Height"), fixed(*info.layerHeight, 2) + " mm"});
  }
  if (info.estimatedPrintSeconds) {
    items.push_back({QStringLiteral("Print Time"),
                     QString::fromStdString(formatPrintTime(*info.estimatedPrintSeconds))});
  }
  // Metres decide whether the row exists and grams only extend it: 12.34 and 36.8 give "12.3m /
  // 36.8g", while grams alone give no row.
  if (info.filamentUsedM) {
    QString value = fixed(*info.filamentUsedM, 1) + "m";
    if (info.filamentUsedG) value += " / " + fixed(*info.filamentUsedG, 1) + "g";
    items.push_back({QStringLiteral("Filament"), value});
  }
  // Both sides are required; a single known side shows nothing.
  if (info.buildPlateWidth && info.buildPlateHeight) {
    items.push_back({QStringLiteral("Build Plate"),
                     fixed(static_cast<double>(*info.buildPlateWidth), 0) + QStringLiteral(" × ") +
                         fixed(static_cast<double>(*info.buildPlateHeight), 0) + " mm"});
  }
  return items;
}

std::vector<FilamentSwatch> threeMFFilamentSwatches(const ThreeMFFileInfo& info) {
  std::vector<FilamentSwatch> swatches;
  for (const auto& [colorText, name] : info.filaments()) {
    // A filament whose colour text does not parse is dropped together with its name, so the list
    // can be shorter than filaments().
    if (const auto color = swatchColorFromHex(colorText)) {
      swatches.push_back({*color, QString::fromStdString(name)});
    }
  }
  return swatches;
}

ThreeMFInfoView::ThreeMFInfoView(const ThreeMFFileInfo& info, QWidget* parent)
    : QWidget(parent), info_(info) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  for (const ThreeMFInfoItem& item : threeMFInfoItems(info))
    layout->addWidget(new InfoRow(item.label, item.value, this));
  // The emptiness test belongs here because addSwatchSection adds its divider and title
  // unconditionally.
  if (const auto swatches = threeMFFilamentSwatches(info); !swatches.empty()) {
    addSwatchSection(layout, swatches, this);
  }
}

}  // namespace vf
