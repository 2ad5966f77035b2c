#pragma once
// The rows the point-cloud and mesh panels share.

#include <QVBoxLayout>
#include <QWidget>
#include <cstdint>
#include <optional>

namespace vf::info_rows {

// A vertical stack without margins, 6 points between rows, leading-aligned.
QVBoxLayout* makePanelLayout(QWidget* panel);

// A count with the user's grouping separators ("12,345" in English).
QString formattedCount(std::int64_t count);

// "Bounds" as "%.1f × %.1f × %.1f" when all three extents are present; "Color data" "RGB" and
// "Normal data" "Yes" when set.
void addExtentAndDataRows(QVBoxLayout* layout, QWidget* panel, std::optional<double> width,
                          std::optional<double> height, std::optional<double> depth, bool hasColor,
                          bool hasNormals);

}  // namespace vf::info_rows
