/*
 * Turns the facts of a drawing into label and value rows, once, in the constructor. The unit label
 * is worked out a single time and serves both as a row of its own and as the suffix of the
 * lengths.
 */
#include "ui/info/dxf_info_view.h"

#include <QLocale>
#include <QVBoxLayout>
#include <cmath>

#include "platform/text/number_formatting.h"
#include "ui/info_row.h"

namespace vf {

DXFInfoView::DXFInfoView(const DXFFileInfo& info, QWidget* parent) : QWidget(parent), info_(info) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  const QLocale locale;  // counts with the user's grouping separators
  layout->addWidget(new InfoRow(QStringLiteral("Entities"),
                                locale.toString(static_cast<qlonglong>(info.entityCount)), this));

  // Missing units and units without a short label end the same way: no "Units" row and bare
  // lengths.
  const auto label = info.units ? shortLabel(*info.units) : std::nullopt;
  if (label) {
    layout->addWidget(new InfoRow(QStringLiteral("Units"),
                                  QString::fromUtf8(label->data(), label->size()), this));
  }
  if (info.boundsWidth && info.boundsHeight) {
    const QString suffix =
        label ? QStringLiteral(" ") + QString::fromUtf8(label->data(), label->size()) : QString();
    layout->addWidget(
        new InfoRow(QStringLiteral("Width"), formattedLength(*info.boundsWidth) + suffix, this));
    layout->addWidget(
        new InfoRow(QStringLiteral("Height"), formattedLength(*info.boundsHeight) + suffix, this));
  }
}

QString DXFInfoView::formattedLength(double value) {
  // The test is exact, so 99.9999 prints as "100.000", not "100". Infinity minus itself is NaN,
  // which takes the three-decimal branch.
  const int decimals = value - std::trunc(value) == 0 ? 0 : 3;
  return QString::fromStdString(text::formatFixed(value, decimals));
}

}  // namespace vf
