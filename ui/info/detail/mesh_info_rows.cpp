/*
 * Supplies the layout, count text and closing rows that several panels build on. A panel first
 * makes its layout here, then adds rows to it and passes itself as their parent, so it owns them.
 * Absent data leaves its row out.
 */
#include "ui/info/detail/mesh_info_rows.h"

#include <QLocale>

#include "platform/text/number_formatting.h"
#include "ui/info_row.h"

namespace vf::info_rows {

QVBoxLayout* makePanelLayout(QWidget* panel) {
  // Constructing the layout with the panel installs it there and gives the panel ownership, so the
  // panel must not have a layout yet.
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->setAlignment(Qt::AlignLeading | Qt::AlignTop);
  return layout;
}

QString formattedCount(std::int64_t count) {
  return QLocale().toString(static_cast<qlonglong>(count));
}

void addExtentAndDataRows(QVBoxLayout* layout, QWidget* panel, std::optional<double> width,
                          std::optional<double> height, std::optional<double> depth, bool hasColor,
                          bool hasNormals) {
  // Presence is tested, not value: 10, 20.5 and 0 still print as "10.0 × 20.5 × 0.0".
  if (width && height && depth) {
    // Measures print as printf's "%.1f" does, whatever the locale.
    const std::string bounds = text::formatFixed(*width, 1) + " × " +
                               text::formatFixed(*height, 1) + " × " + text::formatFixed(*depth, 1);
    layout->addWidget(new InfoRow(QStringLiteral("Bounds"), QString::fromStdString(bounds), panel));
  }
  if (hasColor) layout->addWidget(new InfoRow(QStringLiteral("Color data"), "RGB", panel));
  if (hasNormals) layout->addWidget(new InfoRow(QStringLiteral("Normal data"), "Yes", panel));
}

}  // namespace vf::info_rows
