#pragma once
// The rows a file-information panel shows, as the panel tests compare them.

#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

#include "ui/info_row.h"

namespace vf::testing {

using Rows = std::vector<std::pair<QString, QString>>;

// The panel's own rows (not those of nested sections), in order: (label, value).
inline Rows rowsOf(QWidget& panel) {
  Rows rows;
  for (const auto* row : panel.findChildren<InfoRow*>(QString(), Qt::FindDirectChildrenOnly))
    rows.emplace_back(row->label(), row->value());
  return rows;
}

}  // namespace vf::testing
