/*
 * Builds the whole panel in the constructor by appending to one layout, so the order of the calls
 * is the order of the rows; the widgets copy their texts and nothing refreshes them later.
 */
#include "ui/info/xcs_info_view.h"

#include "ui/info/detail/mesh_info_rows.h"
#include "ui/info/layer_section.h"
#include "ui/info_row.h"

namespace vf {

XCSInfoView::XCSInfoView(const XCSFileInfo& info, QWidget* parent) : QWidget(parent), info_(info) {
  auto* layout = info_rows::makePanelLayout(this);
  if (info.machineName) {
    layout->addWidget(
        new InfoRow(QStringLiteral("Machine"), QString::fromStdString(*info.machineName), this));
  }
  // An id of 0 counts as absent, and the presence test must come first because it guards the
  // dereference.
  if (info.materialId && *info.materialId != 0) {
    layout->addWidget(new InfoRow(QStringLiteral("Material ID"),
                                  QString::number(static_cast<qlonglong>(*info.materialId)), this));
  }
  addCanvasRows(layout, info.canvasCount, info.is3D, this);
  addLayerSection(layout, info.layers, this);
}

}  // namespace vf
