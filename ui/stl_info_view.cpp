/*
 * Builds two rows of label and number once, in the constructor, from a copy of the counts; the
 * rows are children of the panel, so Qt deletes them with it.
 */
#include "ui/stl_info_view.h"

#include <QLocale>
#include <QVBoxLayout>

#include "ui/info_row.h"

namespace vf {

STLInfoView::STLInfoView(const STLFileInfo& info, QWidget* parent) : QWidget(parent), info_(info) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  const QLocale locale;  // counts with the user's grouping separators
  layout->addWidget(new InfoRow(QStringLiteral("Triangles"),
                                locale.toString(static_cast<qlonglong>(info.triangleCount)), this));
  layout->addWidget(new InfoRow(QStringLiteral("Vertices"),
                                locale.toString(static_cast<qlonglong>(info.vertexCount)), this));
}

}  // namespace vf
